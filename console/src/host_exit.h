// How far the terminal host is on its ways out. The normal way (exit) flushes, draws a last
// frame and hands the terminal back from the thread that runs exit; a console call from that
// thread afterwards (an exit handler, a static destructor) takes the terminal again for the
// call alone (late), while any other thread that reaches the console stays parked until the
// process ends, as a Windows console's process ends its other threads. A terminating
// signal's hand-back first asks the host thread for the program's last words: what it wrote
// last taken in and drawn.
//
// State: whether the host is finished (no drawing, no input); whether exit has begun and on
// which thread; whether a late call holds the terminal; whether the host thread is to stop and
// whether it runs; the last words' request and the host thread's answer.
#ifndef CONIO_CONSOLE_HOST_EXIT_H
#define CONIO_CONSOLE_HOST_EXIT_H

#include "console.h"
#include "wake_pipe.h"

#include <atomic>
#include <thread>

namespace wincon {

class HostExit {
public:
    // Finished: the terminal is handed back and the console shows nothing more.
    bool finished() const { return finished_.load(); }
    const std::atomic<bool> &finished_flag() const { return finished_; }
    void set_finished() { finished_ = true; }

    // The exit steps begin, on this thread.
    void begin_exit() {
        exit_thread_ = std::this_thread::get_id();
        exiting_ = true;
    }
    // Once exit has handed the terminal back, any other thread than exit's that reaches the
    // console stays where it is (the console unlocked) until the process ends: it can neither
    // draw over the hand-back nor return into the program's logic.
    void park_unless_exiting_thread(Console &c) const;

    // A console call after the exit hand-back, from exit's thread: raw mode again for the
    // call's length (the host draws and hands back at its end). False where the terminal is
    // not to be had again.
    bool attach_late(Console &c);
    bool late() const { return late_; }
    // Whether a call now is one after the exit hand-back that may take the terminal again.
    bool may_attach_late() const { return exiting_ && !late_; }
    // The late call's end, once its frame is drawn and the terminal handed back.
    void detach_late(Console &c);

    // The host thread's loop runs until stopping.
    bool stopping = false;
    std::atomic<bool> thread_running{false};

    // From a terminating signal's thread, async-signal-safe: asks the host thread for the last
    // words through `host_thread` and waits a while for its answer.
    void request_last_words(const WakePipe &host_thread);
    bool last_words_requested() const { return last_words_.load(); }
    // The host thread has drawn them.
    void last_words_said() const { last_words_said_.notify(); }

private:
    std::atomic<bool> finished_{false};
    std::atomic<bool> exiting_{false};
    std::thread::id exit_thread_;
    bool late_ = false;
    std::atomic<bool> last_words_{false};
    WakePipe last_words_said_;
};

} // namespace wincon

#endif

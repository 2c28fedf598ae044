// The keys of the terminal, read by one thread at a time: the host thread while no program
// thread waits for input, else the waiting thread itself, so that a key costs no hand-over
// between threads. Bytes become input records (key_decoder.h), queued in the console; with
// processed input on, Ctrl+C is the interrupt instead of a key. What another thread queues
// meanwhile (a key the host thread read first, a size record, the end of the input) wakes the
// waiting threads through a pipe of their own.
//
// State: the input descriptor (the host's) and whether it can still deliver; the decoder and
// the records it made; the waking pipe; how many threads wait; whether the host thread's
// latest poll includes the keys. Used with the console locked.
#ifndef CONIO_CONSOLE_KEY_HANDOVER_H
#define CONIO_CONSOLE_KEY_HANDOVER_H

#include "console.h"
#include "host_clock.h"
#include "key_decoder.h"
#include "wake_pipe.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace wincon {

class KeyHandOver {
public:
    // `host_thread` is woken when a pause must decide what bytes read here mean.
    KeyHandOver(int in_fd, const KeyDecoder::Options &keys, const HostClock &clock,
                const WakePipe &host_thread);

    // The waiting threads' pipe: invalid when it could not be made.
    const WakePipe &waiting_threads() const { return waiting_; }
    int fd() const { return in_fd_; }
    // Whether the input can still deliver anything (false after end of file or a hang-up).
    bool alive() const { return alive_; }
    KeyDecoder &decoder() { return decoder_; }
    std::vector<INPUT_RECORD> &records() { return records_; }
    std::optional<Millis> pause_deadline() const { return decoder_.deadline(); }

    // Reads what the terminal has sent so far, without waiting, and queues it.
    void read_available(Console &c);
    // Queues the decoded records.
    void deliver(Console &c);
    // What a pause that has passed decides, queued.
    void tick(Console &c) {
        decoder_.tick(clock_.now(), records_);
        deliver(c);
    }
    // Tells the threads waiting for input that it has come, or that it never will.
    void arrived() {
        if (readers_ > 0)
            waiting_.notify();
    }

    // Whether a program thread waits for input (and reads the keys).
    bool program_reads() const { return readers_ > 0; }
    // Decides, for the host thread's next poll, whether it reads the keys: not while a thread
    // waits for input, which would only make both threads race for the console at every key.
    bool host_thread_reads() {
        host_reads_ = alive_ && readers_ == 0;
        return host_reads_;
    }
    // After a wait: whether the host thread left the keys to the waits and must be woken to
    // read them again.
    bool host_thread_left_keys() const { return readers_ == 0 && !host_reads_; }

    // The program's wait for input, the console locked through `lock`: reads the keys itself
    // until a record is queued, `milliseconds` pass (INFINITE: no limit), the input ends or
    // `finished`. Pending interrupts are raised with the console unlocked. True when the
    // time ran out.
    bool wait(Console &c, std::unique_lock<ConsoleLock> &lock, DWORD milliseconds,
              const std::atomic<bool> &finished);

private:
    int in_fd_;
    bool alive_;
    const HostClock &clock_;
    const WakePipe &host_thread_;
    KeyDecoder decoder_;
    std::vector<INPUT_RECORD> records_;
    WakePipe waiting_;
    int readers_ = 0;
    bool host_reads_ = true;
};

} // namespace wincon

#endif

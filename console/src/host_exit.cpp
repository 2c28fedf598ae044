#include "host_exit.h"

#include "terminal_modes.h"

#include <poll.h>
#include <unistd.h>

namespace wincon {

namespace {

// How long a terminating signal waits at most for the host thread to draw the program's last
// words (a host thread stuck writing to a terminal that takes nothing).
constexpr int kLastWordsMs = 500;

} // namespace

void HostExit::park_unless_exiting_thread(Console &c) const {
    if (!exiting_ || std::this_thread::get_id() == exit_thread_)
        return;
    c.mutex.unlock();
    for (;;)
        pause();
}

bool HostExit::attach_late(Console &c) {
    if (!terminal_modes::take_again())
        return false;
    late_ = true;
    finished_ = false;
    c.every_call_ends = true;
    return true;
}

void HostExit::detach_late(Console &c) {
    late_ = false;
    finished_ = true;
    c.every_call_ends = false;
}

void HostExit::request_last_words(const WakePipe &host_thread) {
    last_words_.store(true);
    host_thread.notify();
    pollfd done{last_words_said_.reader(), POLLIN, 0};
    for (int waited = 0; waited < kLastWordsMs && thread_running.load(); waited += 10)
        if (poll(&done, 1, 10) > 0)
            break;
}

} // namespace wincon

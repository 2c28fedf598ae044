/*
 * Turns the bytes a terminal sends into queued input records, and lets a program thread wait for
 * them by reading the descriptor itself. Bytes pass from read_available through the decoder into
 * records_, and deliver queues them in the console, taking Ctrl+C out as an interrupt. wait
 * repeats this until a record is queued, time runs out or the input ends, unlocking the console
 * only while it raises interrupts and polls.
 */
#include "key_handover.h"

#include "host_pacing.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace wincon {

KeyHandOver::KeyHandOver(int in_fd, const KeyDecoder::Options &keys, const HostClock &clock,
                         const WakePipe &host_thread)
    : in_fd_(in_fd), alive_(in_fd >= 0), clock_(clock), host_thread_(host_thread),
      decoder_(keys) {}

void KeyHandOver::read_available(Console &c) {
    if (!alive_)
        return;
    unsigned char buffer[4096];
    for (;;) {
        pollfd in{in_fd_, POLLIN, 0};
        const int ready = poll(&in, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            // End of file or a hang-up: nothing will come any more.
            alive_ = false;
            arrived();
            break;
        }
        decoder_.feed(buffer, static_cast<std::size_t>(n), clock_.now(), records_);
        // A short read has emptied the descriptor for now; a full 4096 bytes may have left more,
        // so the poll asks again before another read.
        if (static_cast<std::size_t>(n) < sizeof buffer)
            break;
    }
    deliver(c);
    // A pause decides what the bytes so far mean; the host thread times it.
    if (decoder_.deadline())
        host_thread_.notify();
}

void KeyHandOver::deliver(Console &c) {
    if (records_.empty())
        return;
    std::size_t kept = 0;
    for (const INPUT_RECORD &r : records_) {
        if (r.EventType == KEY_EVENT && (c.input_mode & ENABLE_PROCESSED_INPUT) &&
            r.Event.KeyEvent.uChar.AsciiChar == 3 && r.Event.KeyEvent.wVirtualKeyCode == 'C') {
            // The interrupt ends a line being typed, as it ends the console's read.
            if (r.Event.KeyEvent.bKeyDown) {
                c.line_editor.clear();
                c.interrupts.fetch_add(1);
            }
            continue;
        }
        // Closes the gaps in place: of A, Ctrl+C down, Ctrl+C up, B, A stays at 0, B moves to 1
        // and kept ends at 2.
        records_[kept++] = r;
    }
    // Queued keys wake a waiting reader; so does an interrupt alone, for it to raise.
    if (kept > 0)
        c.queue_input(records_.data(), kept);
    else
        arrived();
    records_.clear();
}

bool KeyHandOver::wait(Console &c, std::unique_lock<ConsoleLock> &lock, DWORD milliseconds,
                       const std::atomic<bool> &finished) {
    const Millis until =
        milliseconds == INFINITE ? 0 : clock_.now() + static_cast<Millis>(milliseconds);
    while (c.input.empty() && alive_ && !finished) {
        const Millis now = clock_.now();
        std::optional<Millis> ends;
        if (milliseconds != INFINITE) {
            // Reached only with the queue empty, so a key queued right at the limit counts as
            // input, not as a timeout.
            if (now >= until)
                return true;
            ends = until;
        }
        const int timeout = poll_timeout(now, {ends, decoder_.deadline()});
        pollfd fds[2] = {{in_fd_, POLLIN, 0}, {waiting_.reader(), POLLIN, 0}};
        // Counted before unlocking, so that a thread that queues something during the poll finds
        // readers_ above zero and arrived wakes this one.
        ++readers_;
        lock.unlock();
        c.raise_interrupts();
        poll(fds, 2, timeout);
        lock.lock();
        --readers_;
        if (fds[1].revents)
            waiting_.drain();
        if (fds[0].revents && !finished)
            read_available(c);
        tick(c);
    }
    return false;
}

} // namespace wincon

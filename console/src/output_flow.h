// Standard output and error taken into the console in order with its calls. Every console
// call first takes in what was written to the captured streams before it (output_capture.h
// says why that is all of it). After kCallsBeforeHold calls in a row that found nothing, the
// flow is held instead: no write can complete then, so the calls need no read. It runs again
// when the host thread sees a writer waiting, at the hold's limit (host_pacing.h), and before
// the program sleeps or ends.
//
// State: the capture; the calls in a row that found no output; when the flow was held; which
// standard streams are captured. Used with the console locked, but for flush_streams.
#ifndef CONIO_CONSOLE_OUTPUT_FLOW_H
#define CONIO_CONSOLE_OUTPUT_FLOW_H

#include "host_clock.h"
#include "output_capture.h"

#include <cstddef>
#include <vector>

namespace wincon {

class Console;

class OutputFlow {
public:
    // Captures `targets` (1, 2 or both); false when no pseudo-terminal can be had.
    bool start(const std::vector<int> &targets, const termios *modes, const winsize &size);
    void stop() { capture_.stop(); }
    bool active() const { return capture_.active(); }
    int reader() const { return capture_.reader(); }
    int saved(int fd) const { return capture_.saved(fd); }
    void set_size(const winsize &size) { capture_.set_size(size); }

    // Takes what was written so far into the console at its cursor: at most about `limit`
    // bytes, so that a child writing without pause cannot hold a console call. The bytes taken.
    std::size_t take_in(Console &c, std::size_t limit = kTakeInLimit);

    // A console call's take-in: what it took, and whether the flow is held from now on (what
    // was written before the stop taken in too, the time of the hold read from `clock`).
    struct CallTakeIn {
        std::size_t taken = 0;
        bool held_now = false;
    };
    CallTakeIn before_call(Console &c, const HostClock &clock);

    bool held() const { return capture_.held(); }
    Millis held_since() const { return held_since_; }
    // Whether a write is under way, which while the flow is held means a writer waits.
    bool write_under_way() const { return capture_.write_under_way(); }
    // Lets a held flow run again: before the program sleeps or ends.
    void release();
    // Lets it run again when a writer waits or the hold's limit has come at `now`.
    void release_if_due(Millis now);

    // Flushes the C streams that are captured. Never with the console locked: a write that
    // fills the pseudo-terminal waits for the host thread, which needs the lock to read it.
    void flush_streams() const;

private:
    // Reads what the capture holds into the console, held or not.
    std::size_t drain(Console &c, std::size_t limit);

    static constexpr std::size_t kTakeInLimit = std::size_t{1} << 20;
    // A call's read costs about a microsecond; a writer that meets a held flow waits up to the
    // host thread's next look (100 us): past a few hundred calls, holding costs less than
    // reading on.
    static constexpr int kCallsBeforeHold = 200;

    OutputCapture capture_;
    int calls_without_output_ = 0;
    Millis held_since_ = 0;
    bool streams_[3] = {false, false, false};
};

} // namespace wincon

#endif

/*
 * Moves captured output into the console ahead of its calls, and after enough empty reads holds
 * the flow until release or release_if_due lets it run.
 */
#include "output_flow.h"

#include "console.h"
#include "host_pacing.h"

#include <cstdio>

namespace wincon {

bool OutputFlow::start(const std::vector<int> &targets, const termios *modes,
                       const winsize &size) {
    if (!capture_.start(targets, modes, size))
        return false;
    for (int fd : targets)
        streams_[fd] = true;
    return true;
}

std::size_t OutputFlow::take_in(Console &c, std::size_t limit) {
    // While the flow is held no write completes: there is nothing to read.
    if (!capture_.active() || capture_.held())
        return 0;
    return drain(c, limit);
}

// Does not test for a hold: before_call uses it to read what came before the stop, when take_in
// would already return 0.
std::size_t OutputFlow::drain(Console &c, std::size_t limit) {
    return capture_.drain([&c](const char *p, std::size_t size) { c.write_text(p, size); },
                          limit);
}

OutputFlow::CallTakeIn OutputFlow::before_call(Console &c, const HostClock &clock) {
    CallTakeIn result;
    result.taken = take_in(c);
    if (result.taken > 0 || !capture_.can_hold()) {
        calls_without_output_ = 0;
        return result;
    }
    if (++calls_without_output_ < kCallsBeforeHold)
        return result;
    // Reset whether or not the hold succeeds: if it is refused on the 200th empty call, the next
    // try comes 200 empty calls later.
    calls_without_output_ = 0;
    if (capture_.hold()) {
        // What was written before the stop.
        result.taken += drain(c, kTakeInLimit);
        held_since_ = clock.now();
        result.held_now = true;
    }
    return result;
}

void OutputFlow::release() {
    if (capture_.held())
        capture_.release();
}

void OutputFlow::release_if_due(Millis now) {
    // held() is tested first because only a successful hold guarantees the probe descriptor that
    // write_under_way uses.
    if (capture_.held() && (capture_.write_under_way() || hold_over(now, held_since_)))
        capture_.release();
}

void OutputFlow::flush_streams() const {
    if (!capture_.active())
        return;
    if (streams_[1])
        std::fflush(stdout);
    if (streams_[2])
        std::fflush(stderr);
}

} // namespace wincon

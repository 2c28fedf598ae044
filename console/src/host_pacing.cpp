// The host thread's timing decisions; host_pacing.h says what each one is.
#include "host_pacing.h"

#include <algorithm>

namespace wincon {

FramePacer::Slot FramePacer::at_slot(Millis now, bool changed) {
    if (idle_ || !due(now))
        return Slot::kNotYet;
    // The state stays as it is here, so the slot remains due until drawn() moves last_frame_.
    if (changed)
        return Slot::kDraw;
    if (quiet_) {
        idle_ = true;
        return Slot::kIdle;
    }
    quiet_ = true;
    // Restarts the interval though nothing was drawn: after a frame at 100, quiet comes at 116 and
    // idle at 132 at the earliest.
    last_frame_ = now;
    return Slot::kQuiet;
}

int poll_timeout(Millis now, std::initializer_list<std::optional<Millis>> deadlines) {
    std::optional<Millis> first;
    for (const std::optional<Millis> &d : deadlines)
        if (d)
            first = first ? std::min(*first, *d) : *d;
    return first ? millis_until(*first, now) : -1;
}

InterruptGrace::Step InterruptGrace::look(Millis now, bool pending) {
    if (!pending) {
        since_.reset();
        return {};
    }
    // Only the first sight sets the start, so repeated looks cannot postpone the raise: seen at
    // 100, due at 116.
    if (!since_)
        since_ = now;
    const Millis due = *since_ + kFrameIntervalMs;
    if (now < due)
        return {false, due};
    // Interrupts still pending at the next look get a whole new interval.
    since_.reset();
    return {true, now};
}

} // namespace wincon

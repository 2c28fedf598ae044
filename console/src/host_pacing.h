// When the terminal host's thread acts, decided from times passed in (no clock is read here,
// no thread or descriptor touched), so that every decision is a plain step:
// - frames at most every kFrameIntervalMs while changes come; a frame slot with nothing to
//   draw leaves one more interval (quiet), the next one idle: then the thread waits without a
//   time-out until a console call wakes it, so that a program polling the console does not
//   wake it with every call; the first call after idle draws its own change as it ends;
// - the poll's time-out, the earliest of the deadlines at hand;
// - how often keys waiting in the console are checked against a read of standard input;
// - how long the output flow stays held (kHoldLimitMs) and whether the thread looks once more
//   for a writer while it is;
// - the grace a Ctrl+C the host thread read gets (one frame interval) for the program's own
//   thread to raise it as its console call ends, before the host thread raises it itself.
#ifndef CONIO_CONSOLE_HOST_PACING_H
#define CONIO_CONSOLE_HOST_PACING_H

#include "host_clock.h"

#include <initializer_list>
#include <optional>

namespace wincon {

constexpr Millis kFrameIntervalMs = 16;
// A writer that waits for the terminal to take output without writing holds no lock to see,
// so a held flow runs again after this at the latest.
constexpr Millis kHoldLimitMs = 50;
// How often, while keys wait in the console's input and the library is not reading, the host
// looks whether a read of standard input waits for them; soon after it served one, since the
// reader (a loop over pasted lines, say) is likely back for the next.
constexpr Millis kReaderLookMs = 10;
constexpr Millis kReaderLookAgainMs = 1;

// The frame slots: state is the last frame's time (or the last quiet slot's), whether the last
// slot found nothing to draw (quiet) and whether the thread waits for a call to wake it (idle).
class FramePacer {
public:
    enum class Slot {
        kNotYet, // idle, or the interval since the last frame has not passed
        kDraw,   // a frame is due and there is a change: draw it (then drawn())
        kQuiet,  // nothing to draw: one more interval before idle
        kIdle,   // nothing to draw again: idle from now
    };

    // The host thread's look at the frame slot at `now`, with or without a change to draw.
    Slot at_slot(Millis now, bool changed);
    // A frame went out at `now` (from any thread): the next comes an interval later.
    void drawn(Millis now) {
        last_frame_ = now;
        quiet_ = false;
    }
    // When the next frame slot comes; none while idle.
    std::optional<Millis> next_slot() const {
        return idle_ ? std::nullopt : std::optional<Millis>(last_frame_ + kFrameIntervalMs);
    }
    // Whether a frame would be due at `now` (a Sleep(0) draws only then).
    bool due(Millis now) const { return now >= last_frame_ + kFrameIntervalMs; }
    // A console call or taken-in output ends idleness: true when it was idle, and the thread
    // must be woken.
    bool wake() {
        if (!idle_)
            return false;
        idle_ = false;
        quiet_ = false;
        return true;
    }
    // A console call that finds the thread idle draws its own change as it ends (true), so
    // that a change after a pause shows at once; the thread, woken then, paces what follows.
    bool call_after_idle() { return wake(); }
    // The thread has work of its own coming (it served a read, the flow is held): not idle.
    void busy() {
        idle_ = false;
        quiet_ = false;
    }
    void keep_awake() { idle_ = false; }
    bool idle() const { return idle_; }

private:
    Millis last_frame_ = 0;
    bool quiet_ = false;
    // Idle from the start, with nothing changed: the program's first call draws as it ends
    // whatever it changed (often nothing, the library's start-up only reads), and the slots
    // run from there; printed text that comes first wakes the thread instead.
    bool idle_ = true;
};

// The poll's time-out for the earliest of `deadlines` at `now`: 0 when one has come, -1 (wait
// until woken) when there is none.
int poll_timeout(Millis now, std::initializer_list<std::optional<Millis>> deadlines);

// When to look next whether a read of standard input waits for the keys queued.
inline Millis reader_look(Millis now, bool served_last) {
    return now + (served_last ? kReaderLookAgainMs : kReaderLookMs);
}

// Whether a flow held since `held_since` must run again at `now`.
inline bool hold_over(Millis now, Millis held_since) { return now >= held_since + kHoldLimitMs; }
// While the flow is held and no writer waits, whether the thread looks once more before it
// acts: until the hold's limit or the end of its own wait (none: no end).
inline bool look_again_while_held(Millis now, Millis held_since, std::optional<Millis> wait_ends) {
    return !hold_over(now, held_since) && (!wait_ends || now < *wait_ends);
}

// A Ctrl+C the host thread read and no console call has raised yet: raised by the host thread
// one frame interval after it first saw it pending.
class InterruptGrace {
public:
    struct Step {
        bool raise = false;          // raise the pending interrupts now
        std::optional<Millis> due;   // when to look again for them; none while none is pending
    };
    Step look(Millis now, bool pending);

private:
    std::optional<Millis> since_;
};

} // namespace wincon

#endif

// The terminal host's timing decisions as tables of times: frame slots, idleness and waking,
// the poll's time-out, the output flow's hold and the interrupt's grace. No clock, no sleep.
#include "host_pacing.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using wincon::FramePacer;
using wincon::Millis;
using Slot = FramePacer::Slot;
constexpr std::optional<Millis> kNone = std::nullopt;

// What happens to the pacer at a time: the host thread's look at its frame slot (with or
// without a change, drawing when told to), or a console call waking it.
enum class Event { kLookChanged, kLookUnchanged, kWake, kBusy };

struct Step {
    Millis now;
    Event event;
    Slot slot;                         // what a look decides (kNotYet for the other events)
    bool woke;                         // what a wake returns
    std::optional<Millis> next_slot;   // afterwards
};

// Each table starts as the host does: idle, with nothing to draw, until the program's first
// call (or printed text) wakes it at 0 ms.
void play(const std::vector<Step> &steps) {
    FramePacer pacer;
    EXPECT_TRUE(pacer.idle());
    EXPECT_TRUE(pacer.wake());
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "at " << s.now << " ms");
        switch (s.event) {
        case Event::kLookChanged:
        case Event::kLookUnchanged: {
            const Slot slot = pacer.at_slot(s.now, s.event == Event::kLookChanged);
            EXPECT_EQ(slot, s.slot);
            if (slot == Slot::kDraw)
                pacer.drawn(s.now);
            break;
        }
        case Event::kWake:
            EXPECT_EQ(pacer.wake(), s.woke);
            break;
        case Event::kBusy:
            pacer.busy();
            break;
        }
        EXPECT_EQ(pacer.next_slot(), s.next_slot);
        EXPECT_EQ(pacer.idle(), !s.next_slot);
    }
}

constexpr Event kChanged = Event::kLookChanged, kUnchanged = Event::kLookUnchanged,
                kWake = Event::kWake, kBusy = Event::kBusy;

TEST(FramePacer, ChangesAreDrawnAtMostEveryFrameInterval) {
    play({
        {0, kChanged, Slot::kNotYet, false, 16},  // the first slot is an interval after start
        {5, kChanged, Slot::kNotYet, false, 16},
        {16, kChanged, Slot::kDraw, false, 32},
        {17, kChanged, Slot::kNotYet, false, 32}, // a change just after a frame waits for the next
        {31, kChanged, Slot::kNotYet, false, 32},
        {40, kChanged, Slot::kDraw, false, 56},   // a late look draws at once, the next follows
        {56, kChanged, Slot::kDraw, false, 72},
    });
}

TEST(FramePacer, OneQuietIntervalThenIdleUntilACallWakesIt) {
    play({
        {16, kChanged, Slot::kDraw, false, 32},
        {32, kUnchanged, Slot::kQuiet, false, 48}, // one more interval
        {40, kWake, Slot::kNotYet, false, 48},     // a call while not idle wakes nothing
        {48, kUnchanged, Slot::kIdle, false, kNone},
        {60, kChanged, Slot::kNotYet, false, kNone}, // idle: a change waits for the wake
        {500, kWake, Slot::kNotYet, true, 48},       // the first change after idle: its slot has
        {500, kChanged, Slot::kDraw, false, 516},    // long passed, so it is drawn at once
        {516, kUnchanged, Slot::kQuiet, false, 532},
        {532, kUnchanged, Slot::kIdle, false, kNone},
        {533, kWake, Slot::kNotYet, true, 532},      // woken, its slot is there at once
        {540, kUnchanged, Slot::kQuiet, false, 556}, // and it goes quiet again before idle
        {556, kUnchanged, Slot::kIdle, false, kNone},
    });
}

TEST(FramePacer, TheFirstCallAfterIdleDrawsItsChangeAndTheThreadPacesTheNext) {
    FramePacer pacer;
    // Idle from the start: the program's first call draws what it changed.
    EXPECT_TRUE(pacer.call_after_idle());
    EXPECT_FALSE(pacer.call_after_idle()); // not idle: the thread's slots draw
    pacer.drawn(0);
    EXPECT_EQ(pacer.at_slot(16, false), Slot::kQuiet);
    EXPECT_EQ(pacer.at_slot(32, false), Slot::kIdle);
    EXPECT_TRUE(pacer.call_after_idle()); // the call draws as it ends
    EXPECT_FALSE(pacer.call_after_idle()); // only the first
    pacer.drawn(1000);
    // Changes that follow at once wait for the thread's next slot.
    EXPECT_EQ(pacer.at_slot(1001, true), Slot::kNotYet);
    EXPECT_EQ(pacer.next_slot(), 1016u);
    EXPECT_EQ(pacer.at_slot(1016, true), Slot::kDraw);
}

TEST(FramePacer, WorkOfTheHostThreadsOwnStartsTheQuietIntervalAgain) {
    play({
        {16, kUnchanged, Slot::kQuiet, false, 32},
        {20, kBusy, Slot::kNotYet, false, 32},       // a served read: its echo comes next slot
        {32, kUnchanged, Slot::kQuiet, false, 48},   // quiet again rather than idle
        {48, kUnchanged, Slot::kIdle, false, kNone},
        {50, kBusy, Slot::kNotYet, false, 48},
        {50, kUnchanged, Slot::kQuiet, false, 66},
    });
}

TEST(FramePacer, AFrameFromAnotherThreadMovesTheNextSlot) {
    FramePacer pacer;
    ASSERT_TRUE(pacer.wake());
    EXPECT_FALSE(pacer.due(15));
    EXPECT_TRUE(pacer.due(16));
    pacer.drawn(100); // a frame drawn before a wait or a sleep
    EXPECT_FALSE(pacer.due(115));
    EXPECT_TRUE(pacer.due(116));
    EXPECT_EQ(pacer.next_slot(), 116u);
    EXPECT_EQ(pacer.at_slot(110, true), Slot::kNotYet);
    // Kept awake while the output flow is held, without the quiet slot starting over.
    EXPECT_EQ(pacer.at_slot(116, false), Slot::kQuiet);
    pacer.keep_awake();
    EXPECT_EQ(pacer.at_slot(132, false), Slot::kIdle);
    pacer.keep_awake();
    EXPECT_EQ(pacer.next_slot(), 132u);
}

TEST(HostPacing, PollTimeoutIsTheEarliestDeadline) {
    struct Case {
        Millis now;
        std::optional<Millis> frame, key_pause, reader, interrupt;
        int timeout;
    };
    const Case cases[] = {
        {100, kNone, kNone, kNone, kNone, -1}, // idle and nothing pending: until woken
        {100, 116, kNone, kNone, kNone, 16},
        {100, 116, 150, kNone, kNone, 16},
        {100, kNone, 150, kNone, kNone, 50},   // a lone Esc's pause, while idle
        {100, 116, kNone, 110, kNone, 10},     // a look for a reader of standard input
        {100, 116, kNone, 101, 108, 1},
        {100, kNone, kNone, kNone, 100, 0},    // an interrupt to raise now
        {120, 116, kNone, kNone, kNone, 0},    // a slot already past
    };
    for (const Case &c : cases)
        EXPECT_EQ(wincon::poll_timeout(c.now, {c.frame, c.key_pause, c.reader, c.interrupt}),
                  c.timeout)
            << "at " << c.now;
    EXPECT_EQ(wincon::reader_look(100, false), 110u);
    EXPECT_EQ(wincon::reader_look(100, true), 101u);
}

TEST(HostPacing, AHeldFlowRunsAgainAfterItsLimit) {
    struct Case {
        Millis now, held_since;
        std::optional<Millis> wait_ends;
        bool over, look_again;
    };
    const Case cases[] = {
        {1000, 1000, kNone, false, true},
        {1049, 1000, kNone, false, true},
        {1050, 1000, kNone, true, false}, // the limit: 50 ms
        {1200, 1000, kNone, true, false},
        {1010, 1000, 1016, false, true},  // the thread's own wait ends first (a frame slot)
        {1016, 1000, 1016, false, false},
        {1049, 1000, 1100, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(wincon::hold_over(c.now, c.held_since), c.over) << "at " << c.now;
        EXPECT_EQ(wincon::look_again_while_held(c.now, c.held_since, c.wait_ends), c.look_again)
            << "at " << c.now;
    }
}

TEST(HostPacing, AnInterruptTheProgramDoesNotRaiseIsRaisedAFrameIntervalLater) {
    struct Case {
        Millis now;
        bool pending;
        bool raise;
        std::optional<Millis> due;
    };
    const Case steps[] = {
        {10, false, false, kNone},
        {20, true, false, 36},  // first seen pending: a frame interval of grace
        {30, true, false, 36},  // still pending: the grace runs from when it was first seen
        {36, true, true, 36},   // raised by the host thread, due at once
        {40, true, false, 56},  // another press afterwards gets its own grace
        {45, false, false, kNone}, // the program's call raised it
        {50, true, false, 66},
    };
    wincon::InterruptGrace grace;
    for (const Case &s : steps) {
        const auto step = grace.look(s.now, s.pending);
        EXPECT_EQ(step.raise, s.raise) << "at " << s.now;
        EXPECT_EQ(step.due, s.due) << "at " << s.now;
    }
}

} // namespace

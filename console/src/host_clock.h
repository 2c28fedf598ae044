// The time the terminal host decides by: milliseconds of the steady clock, read through a
// small clock object, so that what decides by time can be given another clock.
#ifndef CONIO_CONSOLE_HOST_CLOCK_H
#define CONIO_CONSOLE_HOST_CLOCK_H

#include <chrono>
#include <cstdint>

namespace wincon {

using Millis = std::uint64_t;

// A clock: the function that reads it. Trivial to copy and to destroy, so that the host's
// clock is still there for console calls from exit handlers and static destructors.
class HostClock {
public:
    using Read = Millis (*)();
    constexpr explicit HostClock(Read read) : read_(read) {}
    Millis now() const { return read_(); }

private:
    Read read_;
};

inline Millis steady_now() {
    return static_cast<Millis>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// The steady clock, the one the host runs on.
inline constexpr HostClock kSteadyClock{steady_now};

// The milliseconds from `now` until `due` for a poll: 0 once it has come.
inline int millis_until(Millis due, Millis now) {
    return due > now ? static_cast<int>(due - now) : 0;
}

} // namespace wincon

#endif

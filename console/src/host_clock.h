// The time the terminal host decides by: milliseconds of the steady clock, read through an
// interface so that what decides by time can be given another clock.
#ifndef CONIO_CONSOLE_HOST_CLOCK_H
#define CONIO_CONSOLE_HOST_CLOCK_H

#include <chrono>
#include <cstdint>

namespace wincon {

using Millis = std::uint64_t;

class HostClock {
public:
    virtual ~HostClock() = default;
    virtual Millis now() const = 0;
};

// The steady clock, the one the host runs on.
class SteadyClock final : public HostClock {
public:
    Millis now() const override {
        return static_cast<Millis>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
    }
};

inline const HostClock &steady_host_clock() {
    static const SteadyClock clock;
    return clock;
}

// The milliseconds from `now` until `due` for a poll: 0 once it has come.
inline int millis_until(Millis due, Millis now) {
    return due > now ? static_cast<int>(due - now) : 0;
}

} // namespace wincon

#endif

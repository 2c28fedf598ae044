// Whether a thread of a process is blocked in poll, and with or without a time-out, seen on
// Linux in /proc/PID/task/TID/syscall: so that a test or a probe can wait for a program to
// reach a wait (the program's wait for a key, the host thread gone idle) instead of waiting a
// fixed time for it. Elsewhere, or where the system hides it, the state is unknown.
#ifndef CONIO_TESTS_THREAD_WAITS_H
#define CONIO_TESTS_THREAD_WAITS_H

#include <cstdlib>
#include <fstream>
#include <string>

#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>

namespace test_support {

enum class PollState { kUnknown, kNotInPoll, kWithTimeOut, kWithoutTimeOut };

// What thread `tid` of process `pid` waits in now.
inline PollState poll_state(pid_t pid, pid_t tid) {
#if defined(__linux__)
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) +
                     "/syscall");
    std::string number, fds, count, time_out;
    if (!(in >> number))
        return PollState::kUnknown;
    if (!(in >> fds >> count >> time_out))
        return PollState::kNotInPoll; // running, or in no system call
    const long call = std::strtol(number.c_str(), nullptr, 10);
    const unsigned long long argument = std::strtoull(time_out.c_str(), nullptr, 16);
#ifdef SYS_poll
    if (call == SYS_poll)
        return static_cast<int>(argument) < 0 ? PollState::kWithoutTimeOut
                                              : PollState::kWithTimeOut;
#endif
    if (call == SYS_ppoll)
        return argument == 0 ? PollState::kWithoutTimeOut : PollState::kWithTimeOut;
    return PollState::kNotInPoll;
#else
    (void)pid;
    (void)tid;
    return PollState::kUnknown;
#endif
}

// Whether some thread of `pid` other than its first is in `state` (unknown: whether the
// states cannot be seen at all).
inline bool other_thread_in(pid_t pid, PollState state) {
    bool seen = false, found = false;
    if (DIR *d = opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
        while (dirent *e = readdir(d)) {
            const pid_t tid = static_cast<pid_t>(std::strtol(e->d_name, nullptr, 10));
            if (tid <= 0 || tid == pid)
                continue;
            const PollState s = poll_state(pid, tid);
            seen = seen || s != PollState::kUnknown;
            found = found || s == state;
        }
        closedir(d);
    }
    return state == PollState::kUnknown ? !seen : found;
}

} // namespace test_support

#endif

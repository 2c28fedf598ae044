#include "read_waiters.h"

#if defined(__linux__)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cstdint>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace wincon {

namespace {

// A bound on the processes looked at, so that a program with a great many descendants never
// spends long on one look.
constexpr std::size_t kMaxProcesses = 64;
// The most descriptors of one poll looked at.
constexpr std::size_t kMaxWatched = 64;

std::string read_small_file(const std::string &path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[512];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

std::vector<std::string> entries(const std::string &directory) {
    std::vector<std::string> names;
    if (DIR *d = opendir(directory.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The system call a thread is blocked in and its first arguments, from its syscall line ("NR
// arg0 arg1 ..."; "running" or "-1 ..." when it is in none).
struct SystemCall {
    long number = -1;
    unsigned long long args[3] = {};
};

std::optional<SystemCall> blocked_call(const std::string &line) {
    SystemCall call;
    const char *p = line.c_str();
    char *end = nullptr;
    call.number = std::strtol(p, &end, 10);
    if (end == p || call.number < 0)
        return std::nullopt;
    for (unsigned long long &a : call.args) {
        p = end;
        a = std::strtoull(p, &end, 16);
        if (end == p)
            return std::nullopt;
    }
    return call;
}

bool on_device(pid_t pid, int fd, dev_t device) {
    struct stat st {};
    const bool ok = pid == getpid()
                        ? fstat(fd, &st) == 0
                        : stat(("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)).c_str(),
                               &st) == 0;
    return ok && S_ISCHR(st.st_mode) && st.st_rdev == device;
}

// Copies `size` bytes at `address` in the process's memory (this one's included), as the
// blocked thread left them; false when they cannot be read.
bool copy_from(pid_t pid, unsigned long long address, void *into, std::size_t size) {
    iovec local{into, size};
    iovec remote{reinterpret_cast<void *>(static_cast<std::uintptr_t>(address)), size};
    return process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// poll and ppoll: an array of pollfd and its length.
bool polls_device(pid_t pid, const SystemCall &call, dev_t device) {
    pollfd fds[kMaxWatched];
    const std::size_t n = std::min<std::size_t>(call.args[1], kMaxWatched);
    if (n == 0 || !copy_from(pid, call.args[0], fds, n * sizeof(pollfd)))
        return false;
    return std::any_of(fds, fds + n, [&](const pollfd &f) {
        return f.fd >= 0 && (f.events & POLLIN) && on_device(pid, f.fd, device);
    });
}

// select and pselect6: the number of descriptors and the set of those to read.
bool selects_device(pid_t pid, const SystemCall &call, dev_t device) {
    constexpr std::size_t bits = 8 * sizeof(unsigned long);
    unsigned long words[FD_SETSIZE / bits] = {};
    const std::size_t n = std::min<std::size_t>(call.args[0], FD_SETSIZE);
    const std::size_t used = (n + bits - 1) / bits;
    if (n == 0 || call.args[1] == 0 || !copy_from(pid, call.args[1], words, used * sizeof(long)))
        return false;
    for (std::size_t fd = 0; fd < n; ++fd)
        if ((words[fd / bits] >> (fd % bits) & 1) && on_device(pid, static_cast<int>(fd), device))
            return true;
    return false;
}

// epoll_wait and its kin: the descriptors the epoll instance watches for input, from its
// fdinfo ("tfd: FD events: MASK ...").
bool epoll_watches_device(pid_t pid, const SystemCall &call, dev_t device) {
    const std::string info = read_small_file("/proc/" + std::to_string(pid) + "/fdinfo/" +
                                             std::to_string(call.args[0]));
    for (std::size_t at = info.find("tfd:"); at != std::string::npos;
         at = info.find("tfd:", at + 1)) {
        char *end = nullptr;
        const long fd = std::strtol(info.c_str() + at + 4, &end, 10);
        const char *events = std::strstr(end, "events:");
        if (events && (std::strtoul(events + 7, nullptr, 16) & EPOLLIN) &&
            on_device(pid, static_cast<int>(fd), device))
            return true;
    }
    return false;
}

// The calls that wait for input on descriptors without reading it, each with the look at
// whether it watches the device.
struct WaitingCall {
    long number;
    bool (*watches)(pid_t, const SystemCall &, dev_t);
};
const WaitingCall kWaitingCalls[] = {
#ifdef SYS_poll
    {SYS_poll, polls_device},
#endif
    {SYS_ppoll, polls_device},
#ifdef SYS_select
    {SYS_select, selects_device},
#endif
    {SYS_pselect6, selects_device},
#ifdef SYS_epoll_wait
    {SYS_epoll_wait, epoll_watches_device},
#endif
#ifdef SYS_epoll_pwait2
    {SYS_epoll_pwait2, epoll_watches_device},
#endif
    {SYS_epoll_pwait, epoll_watches_device},
};

// What a thread blocked in `call` wants from `device`: a read's count, or for a wait for
// input (which does not say) kUnsaid; nothing when it waits for something else.
std::optional<std::size_t> wanted_by(pid_t pid, const SystemCall &call, dev_t device) {
    if (call.number == SYS_read) {
        if (call.args[2] > 0 && on_device(pid, static_cast<int>(call.args[0]), device))
            return static_cast<std::size_t>(call.args[2]);
        return std::nullopt;
    }
    for (const WaitingCall &waiting : kWaitingCalls)
        if (call.number == waiting.number)
            return waiting.watches(pid, call, device) ? std::optional<std::size_t>(kUnsaid)
                                                      : std::nullopt;
    return std::nullopt;
}

} // namespace

bool read_waiters_visible() {
    return access(("/proc/self/task/" + std::to_string(getpid()) + "/syscall").c_str(), R_OK) == 0;
}

std::optional<std::size_t> waiting_read(dev_t device) {
    std::optional<std::size_t> wanted;
    std::vector<pid_t> processes{getpid()};
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const std::string tasks = "/proc/" + std::to_string(processes[i]) + "/task/";
        for (const std::string &tid : entries(tasks)) {
            const std::string task = tasks + tid;
            if (auto call = blocked_call(read_small_file(task + "/syscall")))
                if (auto count = wanted_by(processes[i], *call, device))
                    wanted = std::max(wanted.value_or(0), *count);
            const std::string children = read_small_file(task + "/children");
            const char *p = children.c_str();
            char *end = nullptr;
            for (long child = std::strtol(p, &end, 10); end != p && processes.size() < kMaxProcesses;
                 child = std::strtol(p, &end, 10)) {
                processes.push_back(static_cast<pid_t>(child));
                p = end;
            }
        }
    }
    return wanted;
}

} // namespace wincon

#else

namespace wincon {

bool read_waiters_visible() { return false; }
std::optional<std::size_t> waiting_read(dev_t) { return std::nullopt; }

} // namespace wincon

#endif

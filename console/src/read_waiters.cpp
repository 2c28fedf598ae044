#include "read_waiters.h"

#if defined(__linux__)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace wincon {

namespace {

// A bound on the processes looked at, so that a program with a great many descendants never
// spends long on one look.
constexpr std::size_t kMaxProcesses = 64;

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

// The descriptor and count of a read the thread is blocked in, from its syscall line ("NR
// arg0 arg1 arg2 ..."; "running" or "-1 ..." when it is in none).
std::optional<std::pair<int, std::size_t>> blocked_read(const std::string &line) {
    const char *p = line.c_str();
    char *end = nullptr;
    const long number = std::strtol(p, &end, 10);
    if (end == p || number != SYS_read)
        return std::nullopt;
    unsigned long long args[3];
    for (unsigned long long &a : args) {
        p = end;
        a = std::strtoull(p, &end, 16);
        if (end == p)
            return std::nullopt;
    }
    return std::make_pair(static_cast<int>(args[0]), static_cast<std::size_t>(args[2]));
}

bool on_device(pid_t pid, int fd, dev_t device) {
    struct stat st {};
    const bool ok = pid == getpid()
                        ? fstat(fd, &st) == 0
                        : stat(("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)).c_str(),
                               &st) == 0;
    return ok && S_ISCHR(st.st_mode) && st.st_rdev == device;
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
            if (auto read = blocked_read(read_small_file(task + "/syscall")))
                if (on_device(processes[i], read->first, device))
                    if (read->second > 0)
                        wanted = std::max(wanted.value_or(0), read->second);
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

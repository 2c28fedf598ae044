// A program of the reliability tests for the environments a program meets: closed standard
// descriptors, a trace file nobody reads, huge and dumb terminals, few descriptors left, a
// terminal shared with another program. Run on a real terminal, it reports to a log file.
//
//   environment_probe fds LOG        starts the library; every descriptor it made is 3 or above
//                                    and close-on-exec, and none took a closed standard one
//   environment_probe size LOG       the console's size as start-up found it
//   environment_probe trace LOG      many traced calls
//   environment_probe keys LOG       the screen buffer's size, then key codes until q
//   environment_probe draw LOG       colours, a block cursor, text
//   environment_probe share LOG GO   starts the library, then waits for the file GO to appear
//
// Each mode writes "ready PID" to the log once it is set up, and "done" when it ends normally.
#include "console_platform.h"

#include <conio.h>

#include "probe_log.h"
#include "key_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using probe::note;

void ready() { note("ready %d", static_cast<int>(getpid())); }

bool open_at_start[3];

int fds() {
    // The log, opened at the lowest free descriptor, moves away from the standard ones.
    int log_fd = fcntl(fileno(probe::log_file), F_DUPFD_CLOEXEC, 10);
    std::fclose(probe::log_file);
    probe::log_file = fdopen(log_fd, "w");
    gettextinfo(nullptr);
    cputs("started");
    int bad = 0;
    for (int fd = 0; fd < 3; ++fd)
        if (!open_at_start[fd] && fcntl(fd, F_GETFD) >= 0) {
            note("standard descriptor %d, closed at start, was taken", fd);
            ++bad;
        }
    DIR *dir = opendir("/proc/self/fd");
    if (!dir) {
        note("no /proc/self/fd");
        return 1;
    }
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        int fd = std::atoi(entry->d_name);
        if (fd < 3 || fd == log_fd || fd == dirfd(dir))
            continue;
        if (!(fcntl(fd, F_GETFD) & FD_CLOEXEC)) {
            note("descriptor %d is inherited by children", fd);
            ++bad;
        }
    }
    closedir(dir);
    note(bad ? "fds bad" : "fds ok");
    note("done");
    return 0;
}

void note_size() {
    text_info info;
    gettextinfo(&info);
    note("size %dx%d buffer %dx%d", info.screenwidth, info.screenheight, info.bufferwidth,
         info.bufferheight);
}

int size() {
    note_size();
    note("done");
    return 0;
}

int trace() {
    ready();
    for (int i = 0; i < 20000; ++i)
        gotoxy(1 + i % 10, 1 + i % 5);
    note("done");
    return 0;
}

int keys() {
    note_size();
    ready();
    probe::note_keys_until_q();
    note("done");
    return 0;
}

int draw() {
    textattr(0x1E);
    clrscr();
    _setcursortype(_SOLIDCURSOR);
    cputs("drawn");
    ready();
    note("done");
    return 0;
}

const char *go_file = nullptr;

int share() {
    gettextinfo(nullptr);
    cputs("sharing the terminal ");
    ready();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (access(go_file, F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    note("done");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    for (int fd = 0; fd < 3; ++fd)
        open_at_start[fd] = fcntl(fd, F_GETFD) >= 0;
    go_file = argc > 3 ? argv[3] : "";
    const probe::Mode modes[] = {
        {"fds", fds}, {"size", size}, {"trace", trace}, {"keys", keys}, {"draw", draw},
        {"share", share},
    };
    return probe::run(argc, argv, modes);
}

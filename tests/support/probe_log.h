// What the probe programs of the end-to-end and reliability tests share: they are started as
// `PROGRAM MODE LOG`, run the mode's function, and report to the log file one line a note, each
// flushed at once so that the test scripts can wait for it.
#ifndef CONIO_TESTS_PROBE_LOG_H
#define CONIO_TESTS_PROBE_LOG_H

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace probe {

inline FILE *log_file = nullptr;

inline void note(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
inline void note(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(log_file, format, args);
    va_end(args);
    std::fputc('\n', log_file);
    std::fflush(log_file);
}

struct Mode {
    const char *name;
    int (*run)();
};

// Opens the log and runs the mode named on the command line; 2 for a bad command line.
template <std::size_t N> int run(int argc, char **argv, const Mode (&modes)[N]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MODE LOG\n", argv[0]);
        return 2;
    }
    log_file = std::fopen(argv[2], "w");
    if (!log_file)
        return 2;
    for (const Mode &mode : modes)
        if (std::strcmp(mode.name, argv[1]) == 0)
            return mode.run();
    return 2;
}

} // namespace probe

#endif

// One program run in a pseudo-terminal of its own, as a terminal emulator would run it: the
// runner reads and counts every byte the program writes, feeds it to a screen model, answers
// the queries a terminal answers (cursor position, device attributes) at once, types keys and
// keeps the time.
#ifndef CONIO_BENCH_PTY_SESSION_H
#define CONIO_BENCH_PTY_SESSION_H

#include "screen_model.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

class PtySession {
public:
    struct Options {
        int width = 80;
        int height = 25;
        std::string term = "xterm-256color";
        // Whether queries are answered, as a terminal does; off, the program's time-outs show.
        bool answer_queries = true;
    };

    // Starts argv[0] (searched on PATH when it has no slash) with the pseudo-terminal as its
    // controlling terminal and standard streams. Throws std::runtime_error when it cannot.
    PtySession(const std::vector<std::string> &argv, const Options &options);
    ~PtySession();
    PtySession(const PtySession &) = delete;
    PtySession &operator=(const PtySession &) = delete;

    // Reads what the program writes until `done` holds (checked after every read), the
    // program has closed the terminal, or the time-out passes; returns whether `done` held.
    bool pump_until(const std::function<bool()> &done, double timeout_seconds);
    // Types bytes into the terminal.
    void send(std::string_view bytes);
    // Reads until the program has exited and closed the terminal; false on time-out, after
    // which the program is killed.
    bool finish(double timeout_seconds);

    const ScreenModel &model() const { return model_; }
    std::uint64_t bytes() const { return bytes_; }
    // Seconds since the program was started, and from its start to its end once finished.
    double now() const;
    double wall_seconds() const { return wall_; }
    // The program's exit status as waitpid reports it (valid after finish).
    int status() const { return status_; }
    bool exited_cleanly() const;

private:
    // One read of whatever is there, waiting at most `timeout_ms`; false once the terminal is
    // closed.
    bool read_once(int timeout_ms);

    int master_ = -1;
    pid_t pid_ = -1;
    bool closed_ = false;
    bool reaped_ = false;
    int status_ = 0;
    std::uint64_t bytes_ = 0;
    double wall_ = 0;
    std::chrono::steady_clock::time_point start_;
    ScreenModel model_;
    std::vector<char> buffer_;
    std::string replies_;
    bool answer_queries_;
};

} // namespace bench

#endif

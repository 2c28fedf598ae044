/*
 * Runs a program on a new pseudo-terminal and feeds what it writes to a screen model. The
 * constructor starts the clock and forks; after that read_once does all the reading, counting
 * bytes, updating the model and sending its replies back. pump_until and finish both drive
 * read_once, the first until a condition holds, the second until the output ends, after which it
 * reaps the child. finish also records the wall time and the exit status, so it comes before
 * asking for either.
 */
#include "pty_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bench {

PtySession::PtySession(const std::vector<std::string> &argv, const Options &options)
    : model_(options.width, options.height), buffer_(1 << 16), answer_queries_(options.answer_queries) {
    if (argv.empty())
        throw std::runtime_error("no program to run");
    // The pointers borrow the strings of `argv`; execvp needs the null pointer at the end.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    winsize size{};
    size.ws_col = static_cast<unsigned short>(options.width);
    size.ws_row = static_cast<unsigned short>(options.height);
    start_ = std::chrono::steady_clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0)
        throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) {
        // The runner has one thread, so the environment may be changed here.
        setenv("TERM", options.term.c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        // Curses takes these over the terminal's own size.
        unsetenv("LINES");
        unsetenv("COLUMNS");
        execvp(args[0], args.data());
        const char message[] = "cannot start the program\n";
        ssize_t ignored = write(2, message, sizeof message - 1);
        (void)ignored;
        // _exit skips the flushing of stdio buffers copied from the runner by the fork, and the
        // non-zero status makes exited_cleanly false.
        _exit(127);
    }
}

PtySession::~PtySession() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    if (master_ >= 0)
        close(master_);
}

double PtySession::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// False means the terminal has closed. True may also mean that nothing was read, so callers keep
// their own deadlines.
bool PtySession::read_once(int timeout_ms) {
    if (closed_)
        return false;
    pollfd p{master_, POLLIN, 0};
    // Interrupted or timed out alike: nothing read this time.
    if (poll(&p, 1, timeout_ms) <= 0)
        return true;
    ssize_t n = read(master_, buffer_.data(), buffer_.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0) {
        // EIO: every copy of the terminal's other side is closed.
        closed_ = true;
        return false;
    }
    bytes_ += static_cast<std::uint64_t>(n);
    replies_.clear();
    model_.feed(buffer_.data(), static_cast<std::size_t>(n), replies_);
    if (answer_queries_ && !replies_.empty())
        send(replies_);
    return true;
}

bool PtySession::pump_until(const std::function<bool()> &done, double timeout_seconds) {
    double deadline = now() + timeout_seconds;
    while (!done()) {
        double left = deadline - now();
        if (left <= 0 || closed_)
            return done();
        // The added 1 rounds up: with 0.4 ms left, poll waits 1 ms instead of returning at once.
        read_once(static_cast<int>(left * 1000) + 1);
    }
    return true;
}

void PtySession::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        // write may take only part of the bytes; the rest goes round again.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool PtySession::finish(double timeout_seconds) {
    double deadline = now() + timeout_seconds;
    while (!closed_ && now() < deadline)
        read_once(std::max(1, static_cast<int>((deadline - now()) * 1000)));
    while (!reaped_) {
        pid_t r = waitpid(pid_, &status_, closed_ ? 0 : WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            break;
        }
        if (r < 0 && errno != EINTR)
            break;
        if (now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            // Without this the destructor would signal a process id that may by then belong to
            // another process.
            reaped_ = true;
            wall_ = now();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    wall_ = now();
    // Still false when the deadline passed before the output ended, which counts as a timeout even
    // if the child was reaped.
    return closed_;
}

bool PtySession::exited_cleanly() const {
    return reaped_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

} // namespace bench

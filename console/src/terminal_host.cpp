// The terminal host: the emulated console shown on the process's own terminal and fed by its
// keys.
//
// Attach, on the first console operation: standard input and output attach separately, each
// when it is a terminal. The terminal goes raw, its size becomes the buffer's and its cursor
// (asked with a cursor-position query) the console's; what it shows stays, since the model
// starts blank and only what the program writes is drawn. Standard output and error, where
// they are the terminal, are captured through a pseudo-terminal (output_capture.h) and written
// into the model. Standard input, where it is the terminal, is replaced the same way
// (input_capture.h): keys stay in the console's input until the library reads them or the host
// thread sees a read of standard input waiting and serves it. The hand-back (terminal_modes.h)
// is prepared at once and runs at exit or on a signal.
//
// Threads: a host thread polls the terminal's input, the captured output and a wake pipe. It
// turns keys into input records (key_decoder.h), takes captured output into the model and
// draws pending changes at most every 16 ms (renderer.h). The program's own thread draws
// before it waits for input, before it sleeps, with a bell, at exit, and at the end of the
// first call after the host thread went idle (so that a change after a pause shows at once);
// while it waits for input it reads the keys itself and the host thread leaves them alone.
// Both hold the console (console_lock.h) for everything they touch, so the console is shared:
// every platform call holds it and lets before_call take in what the program wrote before it,
// except quick calls while the host has nothing for them to do (the flow held, frames paced).
//
// Order of printed text and console calls: every call takes in the captured output first,
// which holds everything written before it (output_capture.h). After many calls that found
// nothing, the output flow is held instead: no write can complete then, so calls need no read.
// The host thread looks for a waiting writer every kHoldCheckNs and lets the flow run again,
// and so do the program's waits, sleeps and exit, and kHoldLimitMs.
#include "console_registry.h"
#include "host_clock.h"
#include "host_pacing.h"
#include "input_capture.h"
#include "key_decoder.h"
#include "output_capture.h"
#include "renderer.h"
#include "terminal_modes.h"
#include "write_all.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wincon {

namespace {

// Long enough for a terminal at the far end of a slow link; only a terminal that answers
// neither query waits it out.
constexpr int kQueryTimeoutMs = 500;
// Calls in a row that found no captured output before the output flow is held, and how often
// the host thread looks for a writer waiting while it is held. A call's read costs about a
// microsecond; a writer that meets a held flow waits up to kHoldCheckNs: past a few hundred
// calls, holding costs less than reading on.
constexpr int kCallsBeforeHold = 200;
constexpr long kHoldCheckNs = 100'000;
// How long a terminating signal waits at most for the host thread to draw the program's last
// words (a host thread stuck writing to a terminal that takes nothing).
constexpr int kLastWordsMs = 500;
// At most this much captured output is taken in at a time, so that a child writing without
// pause cannot hold a console call.
constexpr std::size_t kTakeInLimit = std::size_t{1} << 20;
// Turned on while the console is attached, where the terminal supports it: pasted text comes
// bracketed.
constexpr char kTakeSequence[] = "\x1b[?2004h";

bool utf8_locale() {
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string v(value);
        std::transform(v.begin(), v.end(), v.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
    }
    return false;
}

// `fd` moved above the standard descriptors (which a program that closed them at start may
// open again for its own use), close-on-exec; -1 when that fails, `fd` closed either way.
int above_standard(int fd) {
    if (fd < 0)
        return -1;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

// The console's size for a terminal's: each side within what a console's 16-bit coordinates
// hold, and the whole within a memory bound (the rows give way to it).
constexpr int kMaxSide = 32766;
constexpr long kMaxCells = 1L << 24;
winsize capped_size(winsize ws) {
    const int cols = std::min<int>(ws.ws_col, kMaxSide);
    const int rows = static_cast<int>(
        std::min<long>({static_cast<long>(ws.ws_row), kMaxSide, kMaxCells / std::max(cols, 1)}));
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    return ws;
}

// Waits for the descriptors for at most `timeout_ms` (-1: without limit), or only kHoldCheckNs
// when `briefly`.
int poll_for(pollfd *fds, nfds_t n, int timeout_ms, bool briefly) {
#ifdef __linux__
    if (briefly && timeout_ms != 0) {
        timespec brief{0, kHoldCheckNs};
        return ppoll(fds, n, &brief, nullptr);
    }
#else
    (void)briefly;
#endif
    return poll(fds, n, timeout_ms);
}

bool same_device(int a, int b) {
    struct stat sa {}, sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

// Says once, on standard error, why the program has no console: every console call then
// fails as on a console without a screen buffer.
void no_console(const char *what) {
    std::fprintf(stderr, "conio: no console on the terminal: %s: %s\n", what, std::strerror(errno));
}

// A descriptor of the host's own on the terminal behind `fd`: the device opened anew, so that
// it reads and writes without blocking while the program's descriptors keep their own flags.
// Another process on the same terminal can take bytes poll announced; such a read then finds
// nothing instead of waiting for the next key. Where the device cannot be opened again, a
// duplicate of `fd`.
int own_terminal_descriptor(int fd) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int own = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) {
        char name[256];
        if (ttyname_r(fd, name, sizeof name) == 0)
            own = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    if (own >= 0 && !same_device(own, fd)) {
        close(own);
        own = -1;
    }
    if (own >= 3 || own < 0)
        return own >= 0 ? own : fcntl(fd, F_DUPFD_CLOEXEC, 3);
    return above_standard(own);
}

// A pipe the host thread polls, so that other threads and signal handlers can wake it.
class WakePipe {
public:
    WakePipe() {
        int fds[2];
        if (pipe(fds) != 0) {
            error_ = errno;
            return;
        }
        for (int &fd : fds) {
            fd = above_standard(fd);
            if (fd >= 0)
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            else
                error_ = errno;
        }
        if (fds[0] < 0 || fds[1] < 0) {
            for (int fd : fds)
                if (fd >= 0)
                    close(fd);
            return;
        }
        reader_ = fds[0];
        writer_ = fds[1];
    }
    bool valid() const { return reader_ >= 0; }
    // Why the pipe could not be made (an errno value).
    int error() const { return error_; }
    WakePipe(const WakePipe &) = delete;
    WakePipe &operator=(const WakePipe &) = delete;
    ~WakePipe() {
        if (reader_ >= 0) {
            close(reader_);
            close(writer_);
        }
    }
    int reader() const { return reader_; }
    int writer() const { return writer_; }
    void notify() const {
        char b = 1;
        [[maybe_unused]] ssize_t w = ::write(writer_, &b, 1);
    }
    void drain() const {
        char b[64];
        while (::read(reader_, b, sizeof b) > 0) {
        }
    }

private:
    int reader_ = -1;
    int writer_ = -1;
    int error_ = 0;
};

class TerminalHost;
TerminalHost *current_host = nullptr;
void finish_at_exit();

class TerminalHost final : public ConsoleHost {
public:
    struct Setup {
        int in_fd = -1;  // a descriptor of our own on the terminal keys come from, or -1
        int out_fd = -1; // a descriptor of our own on the terminal drawn on, or -1
        bool streams[3] = {false, false, false}; // which standard streams are the console
        KeyDecoder::Options keys;
        Renderer::Options drawing;
        winsize size{};
        const HostClock *clock = &steady_host_clock();
    };

    explicit TerminalHost(const Setup &setup)
        : in_fd_(setup.in_fd), out_fd_(setup.out_fd), input_alive_(setup.in_fd >= 0),
          output_alive_(setup.out_fd >= 0), clock_(*setup.clock), decoder_(setup.keys),
          renderer_(setup.drawing),
          owner_(getpid()) {
        std::copy(std::begin(setup.streams), std::end(setup.streams), is_console_);
        renderer_.resize(setup.size.ws_col, setup.size.ws_row);
    }

    ~TerminalHost() override {
        finish();
        if (current_host == this)
            current_host = nullptr;
        if (getpid() == owner_)
            terminal_modes::reset();
        for (int fd : {in_fd_, out_fd_})
            if (fd >= 0)
                close(fd);
    }

    // Finds the terminal's cursor, captures the standard streams that are the console,
    // prepares the hand-back and starts the host thread. Returns what could not be had (errno
    // says why), with the terminal handed back, or null.
    const char *start(Console &console) {
        console_ = &console;
        if (!wake_.valid() || !reader_wake_.valid()) {
            errno = wake_.valid() ? reader_wake_.error() : wake_.error();
            finished_ = true;
            return "no pipe for the host thread";
        }
        if (out_fd_ >= 0)
            query_cursor(console);
        // The terminal keeps what it shows until the program writes over it.
        console.screen.clear_dirty();
        std::vector<int> targets;
        for (int fd : {1, 2})
            if (is_console_[fd])
                targets.push_back(fd);
        const termios *modes = terminal_modes::saved_modes(out_fd_ >= 0 ? out_fd_ : in_fd_);
        winsize size{};
        size.ws_col = static_cast<unsigned short>(console.screen.width());
        size.ws_row = static_cast<unsigned short>(console.screen.height());
        if (capture_.start(targets, modes, size))
            for (int fd : targets)
                if (capture_.saved(fd) >= 0)
                    terminal_modes::restore_descriptor(capture_.saved(fd), fd);
        if (is_console_[0] && in_fd_ >= 0 && input_.start(size))
            terminal_modes::restore_descriptor(input_.saved(), 0);

        if (out_fd_ >= 0) {
            paste_ = in_fd_ >= 0 && features_.bracketed_paste;
            Renderer::Options drawing;
            drawing.synchronized = features_.synchronized;
            drawing.cursor_shape = features_.cursor_shape;
            renderer_.set_features(drawing.synchronized, drawing.cursor_shape);
            terminal_modes::prepare_hand_back(out_fd_, Renderer::restore_sequence(drawing, paste_));
            if (paste_)
                write_all(out_fd_, kTakeSequence, sizeof kTakeSequence - 1);
        }
        note_cursor(console);
        terminal_modes::install_signal_handlers(wake_.writer());

        current_host = this;
        terminal_modes::before_fatal_hand_back(request_last_words);
        static bool exit_hook = false;
        if (!exit_hook)
            exit_hook = std::atexit(finish_at_exit) == 0;

        // The host thread takes no signals: they reach the program's threads, where a handler
        // interrupts the program rather than the drawing.
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous);
        // The program's calls that cannot wait pass the lock on this thread.
        console.mutex.begin_fast();
        const char *failed = nullptr;
        thread_running_ = true;
        try {
            thread_ = std::thread([this] {
                run();
                thread_running_ = false;
            });
        } catch (const std::system_error &e) {
            thread_running_ = false;
            errno = e.code().value();
            failed = "no host thread";
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (failed) {
            const int error = errno;
            console.mutex.end_fast();
            current_host = nullptr;
            finished_ = true;
            terminal_modes::hand_back();
            capture_.stop();
            input_.stop();
            errno = error;
        }
        return failed;
    }

    bool input_is_console() const override { return is_console_[0]; }
    bool output_is_console(int fd) const override {
        return (fd == 1 || fd == 2) && is_console_[fd];
    }
    bool input_alive() const override { return input_alive_; }

    void before_call(Console &c) override {
        if (finished_) {
            park_unless_exiting_thread(c);
            if (exiting_ && !late_)
                attach_late(c);
            if (!late_)
                return;
        }
        // A resize the terminal reported before this call shows in it.
        if (terminal_modes::take_resized())
            follow_size(c);
        // The first change after an idle spell is drawn by the call that makes it, as it ends;
        // the host thread paces what follows.
        if (pacer_.wake()) {
            draw_at_end_ = true;
            c.every_call_ends = true;
        }
        if (capture_.active() && !capture_.held())
            take_in_before_call(c);
        watch_calls(c);
    }

    void after_call(Console &c) override {
        if (draw_at_end_) {
            draw_at_end_ = false;
            c.every_call_ends = late_;
            draw(c, false);
            wake_.notify();
        }
        if (late_)
            detach_late(c);
    }

    // The exit steps, from the thread that runs exit: the hand-back, after which console
    // calls from that thread (exit handlers, static destructors) attach for the call alone.
    void at_exit() {
        exit_thread_ = std::this_thread::get_id();
        exiting_ = true;
        finish();
    }

    void take_in_input(Console &c) override {
        if (!input_alive_ || finished_)
            return;
        unsigned char buffer[4096];
        for (;;) {
            pollfd in{in_fd_, POLLIN, 0};
            int ready = poll(&in, 1, 0);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0) {
                // End of file or a hang-up: nothing will come any more.
                input_alive_ = false;
                input_arrived();
                break;
            }
            decoder_.feed(buffer, static_cast<std::size_t>(n), clock_.now(), records_);
            if (static_cast<std::size_t>(n) < sizeof buffer)
                break;
        }
        deliver(c);
        // A pause decides what the bytes so far mean; the host thread times it.
        if (decoder_.deadline())
            wake_.notify();
    }

    // Records another thread of the program queued end a wait as keys do.
    void input_queued(Console &) override { input_arrived(); }

    DWORD wait_for_input(Console &c, std::unique_lock<ConsoleLock> &lock,
                         DWORD milliseconds) override {
        if (finished_ || in_fd_ < 0)
            return WAIT_FAILED;
        if (!c.input.empty())
            return WAIT_OBJECT_0;
        // What the program printed without a line end is on the screen before it waits, and
        // what others write while it waits goes on.
        release_output();
        lock.unlock();
        flush_streams();
        lock.lock();
        take_in_output(c);
        take_in_input(c);
        if (!c.input.empty())
            return WAIT_OBJECT_0;
        draw(c, false);
        // The waiting thread reads the keys itself, so that a key costs no hand-over from the
        // host thread; what the host thread queues meanwhile (a key it read first, a size
        // record, the end) wakes it through its own pipe.
        const std::uint64_t until =
            milliseconds == INFINITE ? 0 : clock_.now() + static_cast<std::uint64_t>(milliseconds);
        bool timed_out = false;
        while (c.input.empty() && input_alive_ && !finished_) {
            const std::uint64_t now = clock_.now();
            int timeout = -1;
            if (milliseconds != INFINITE) {
                timed_out = now >= until;
                if (timed_out)
                    break;
                timeout = static_cast<int>(until - now);
            }
            if (auto due = decoder_.deadline()) {
                int wait = static_cast<int>(*due > now ? *due - now : 0);
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            }
            pollfd fds[2] = {{in_fd_, POLLIN, 0}, {reader_wake_.reader(), POLLIN, 0}};
            ++readers_;
            lock.unlock();
            c.raise_interrupts();
            poll(fds, 2, timeout);
            lock.lock();
            --readers_;
            if (fds[1].revents)
                reader_wake_.drain();
            if (fds[0].revents)
                take_in_input(c);
            decoder_.tick(clock_.now(), records_);
            deliver(c);
        }
        // An idle host thread that left the keys to this wait reads them again from now on.
        if (readers_ == 0 && !host_reads_keys_)
            wake_if_idle();
        if (finished_)
            park_unless_exiting_thread(c);
        if (!c.input.empty())
            return WAIT_OBJECT_0;
        return timed_out ? WAIT_TIMEOUT : WAIT_FAILED;
    }

    void sleep(Console &c, DWORD milliseconds) override {
        {
            std::lock_guard<ConsoleLock> lock(c.mutex);
            release_output();
        }
        flush_streams();
        {
            std::lock_guard<ConsoleLock> lock(c.mutex);
            if (!finished_) {
                take_in_output(c);
                // Sleep(0) is how a polling loop yields: it draws only when a frame is due.
                if (milliseconds > 0 || pacer_.due(clock_.now()))
                    draw(c, false);
            }
        }
        if (milliseconds == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    void bell(Console &c) override {
        if (!finished_)
            draw(c, true);
    }

    // The normal way out: the C streams flushed, what they wrote taken in, a last frame, then
    // the hand-back. Runs once, and only in the process that attached (not in a forked child).
    void finish() {
        if (finished_ || !console_ || getpid() != owner_)
            return;
        console_->mutex.end_fast();
        {
            std::lock_guard<ConsoleLock> lock(console_->mutex);
            release_output();
        }
        std::fflush(nullptr);
        {
            std::lock_guard<ConsoleLock> lock(console_->mutex);
            stopping_ = true;
        }
        wake_.notify();
        if (thread_.joinable())
            thread_.join();
        {
            std::lock_guard<ConsoleLock> lock(console_->mutex);
            take_in_output(*console_);
            draw(*console_, false);
            finished_ = true;
            watch_calls(*console_);
            input_arrived();
        }
        terminal_modes::hand_back();
        capture_.stop();
        input_.stop();
    }

private:
    // Once exit has handed the terminal back, any other thread that reaches the console stays
    // where it is until the process ends, as a Windows console's process ends its other
    // threads: it can neither draw over the hand-back nor return into the program's logic.
    void park_unless_exiting_thread(Console &c) {
        if (!exiting_ || std::this_thread::get_id() == exit_thread_)
            return;
        c.mutex.unlock();
        for (;;)
            pause();
    }

    // A console call after the exit hand-back: raw mode again for the call's length, with
    // its frame drawn and the terminal handed back before it returns.
    void attach_late(Console &c) {
        if (!terminal_modes::take_again())
            return;
        late_ = true;
        finished_ = false;
        c.every_call_ends = true;
        watch_calls(c);
    }

    void detach_late(Console &c) {
        draw(c, false);
        terminal_modes::hand_back();
        renderer_.terminal_handed_back();
        late_ = false;
        finished_ = true;
        c.every_call_ends = false;
        watch_calls(c);
    }

    // Before the hand-back of a terminating signal, in the signal's thread: the host thread
    // takes in what the program wrote last (an assert's message, the text before a crash)
    // and draws the last frame, as a Windows console shows everything written to it.
    // Async-signal-safe: an atomic flag, a byte to the host thread and a poll for its answer.
    static void request_last_words() {
        TerminalHost *h = current_host;
        if (!h || !h->thread_running_.load() || getpid() != h->owner_)
            return;
        // A signal inside a console call of this thread: the host thread cannot have the
        // console, and the hand-back comes at once.
        if (h->console_ && h->console_->mutex.held_here())
            return;
        h->last_words_.store(true);
        h->wake_.notify();
        pollfd done{h->last_words_said_.reader(), POLLIN, 0};
        for (int waited = 0; waited < kLastWordsMs && h->thread_running_.load(); waited += 10)
            if (poll(&done, 1, 10) > 0)
                break;
    }

    // The host thread's part of the last words; it ends the thread, since the hand-back follows.
    void say_last_words(Console &c) {
        release_output();
        take_in_output(c);
        draw(c, false);
        stopping_ = true;
        last_words_said_.notify();
    }

    // Asks the terminal where its cursor is, for the console's to start there. The answer
    // comes on the input when that is the same terminal (keys typed meanwhile are queued),
    // else on the drawn-on terminal itself where that was opened for reading too.
    void query_cursor(Console &c) {
        const bool from_input = in_fd_ >= 0 && same_device(in_fd_, out_fd_);
        int reply_fd = from_input ? in_fd_ : -1;
        if (!from_input && (fcntl(out_fd_, F_GETFL) & O_ACCMODE) == O_RDWR)
            reply_fd = out_fd_;
        // Then what the terminal supports of the modes and settings that are turned on only
        // where it says so: synchronized output, bracketed paste (DECRQM), the cursor shape
        // (DECRQSS). The device attributes come last, and every terminal answers them, so the
        // wait ends as soon as the terminal has said all it will.
        static constexpr char query[] = "\x1b[6n\x1b[?2026$p\x1b[?2004$p\x1bP$q q\x1b\\\x1b[c";
        if (reply_fd < 0 || !write_all(out_fd_, query, sizeof query - 1))
            return;
        KeyDecoder other;
        KeyDecoder &decoder = from_input ? decoder_ : other;
        decoder.expect_cursor_report();
        std::optional<COORD> report;
        const std::uint64_t deadline = clock_.now() + kQueryTimeoutMs;
        for (bool attributes = false; !attributes;) {
            std::uint64_t now = clock_.now();
            if (now >= deadline)
                break;
            pollfd in{reply_fd, POLLIN, 0};
            int ready = poll(&in, 1, static_cast<int>(deadline - now));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || !(in.revents & POLLIN))
                break;
            unsigned char buffer[256];
            // Another process on the same terminal may have taken what poll saw.
            ssize_t n = ::read(reply_fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0)
                break;
            decoder.feed(buffer, static_cast<std::size_t>(n), clock_.now(), records_);
            if (auto r = decoder.take_cursor_report())
                report = r;
            attributes = decoder.take_device_attributes();
        }
        // A report that comes after the time-out (a slow link) is still taken for one, never
        // for a key; the decoder keeps expecting it until the device attributes show it will
        // not come.
        if (!report && !from_input)
            decoder.expect_cursor_report(false);
        features_ = decoder.features();
        if (from_input)
            deliver(c);
        records_.clear();
        if (report)
            c.cursor = {static_cast<SHORT>(std::clamp<int>(report->X, 0, c.screen.width() - 1)),
                        static_cast<SHORT>(std::clamp<int>(report->Y, 0, c.screen.height() - 1))};
    }

    // Everything written before this call goes into the model; when many calls in a row
    // found nothing, the flow is held so that the next ones need no read.
    void take_in_before_call(Console &c) {
        if (take_in_output(c) > 0 || !capture_.can_hold()) {
            calls_without_output_ = 0;
            return;
        }
        if (++calls_without_output_ < kCallsBeforeHold)
            return;
        calls_without_output_ = 0;
        if (capture_.hold()) {
            // What was written before the stop.
            take_in_output(c);
            held_since_ms_ = clock_.now();
            // The host thread now looks for waiting writers.
            pacer_.keep_awake();
            wake_.notify();
        }
    }

    // Lets held output flow again, before the program waits or ends.
    void release_output() {
        if (capture_.held())
            capture_.release();
        watch_calls(*console_);
    }

    // Whether quick calls must come to before_call: to take in captured output, to wake the
    // idle host thread, or because the terminal was handed back. While the flow is held and
    // frames are paced, nothing printed can be waiting and nothing needs waking.
    void watch_calls(Console &c) const {
        const bool needed =
            finished_ || late_ || pacer_.idle() || (capture_.active() && !capture_.held());
        c.quick_calls_need_host.store(needed, std::memory_order_relaxed);
    }

    // Flushes the C streams that are the console. Never with the console locked: a write that
    // fills the pseudo-terminal waits for the host thread, which needs the lock to read it.
    void flush_streams() {
        if (!capture_.active() || finished_)
            return;
        if (is_console_[1])
            std::fflush(stdout);
        if (is_console_[2])
            std::fflush(stderr);
    }

    bool changed(const Console &c) const { return c.screen.any_dirty() || c.cursor_changed; }

    void wake_if_idle() {
        if (pacer_.wake())
            wake_.notify();
    }

    std::size_t take_in_output(Console &c, std::size_t limit = kTakeInLimit) {
        if (!capture_.active())
            return 0;
        std::size_t n =
            capture_.drain([&c](const char *p, std::size_t size) { c.write_text(p, size); }, limit);
        if (n > 0)
            wake_if_idle();
        return n;
    }

    // Tells the threads waiting for input that it has come, or that it never will.
    void input_arrived() {
        if (readers_ > 0)
            reader_wake_.notify();
    }

    // Queues decoded records. With processed input on, Ctrl+C is the interrupt, not a key.
    void deliver(Console &c) {
        if (records_.empty())
            return;
        std::size_t kept = 0;
        for (const INPUT_RECORD &r : records_) {
            if (r.EventType == KEY_EVENT && (c.input_mode & ENABLE_PROCESSED_INPUT) &&
                r.Event.KeyEvent.uChar.AsciiChar == 3 && r.Event.KeyEvent.wVirtualKeyCode == 'C') {
                // The interrupt ends a line being typed, as it ends the console's read.
                if (r.Event.KeyEvent.bKeyDown) {
                    c.line_editor.clear();
                    c.interrupts.fetch_add(1);
                }
                continue;
            }
            records_[kept++] = r;
        }
        // Queued keys wake a waiting reader; so does an interrupt alone, for it to raise.
        if (kept > 0)
            c.queue_input(records_.data(), kept);
        else
            input_arrived();
        records_.clear();
    }

    // A read of standard input that waits gets what it asks for, unless the library itself
    // is reading the keys; its echo is drawn in the next frame.
    void serve_standard_input(Console &c) {
        served_input_ = readers_ == 0 && input_.serve(c, [&] { take_in_output(c); });
        if (served_input_)
            pacer_.busy();
    }

    void note_cursor(const Console &c) {
        terminal_modes::set_cursor(c.cursor.X - c.window.Left, c.cursor.Y - c.window.Top);
    }

    // Brings the terminal up to date, with a bell after the frame when asked.
    void draw(Console &c, bool with_bell) {
        if (!output_alive_ || terminal_modes::handed_back())
            return;
        frame_.clear();
        if (changed(c)) {
            renderer_.render(c.screen, c.window, c.cursor, c.cursor_info, frame_);
            c.screen.clear_dirty();
            c.cursor_changed = false;
            note_cursor(c);
        }
        if (with_bell)
            renderer_.bell(frame_);
        pacer_.drawn(clock_.now());
        if (!frame_.empty() && !write_all(out_fd_, frame_.data(), frame_.size()))
            output_alive_ = false;
    }

    // After a resize: the window takes the terminal's new size (the buffer only ever grows),
    // then a full repaint.
    void follow_size(Console &c) {
        winsize ws{};
        int fd = out_fd_ >= 0 ? out_fd_ : in_fd_;
        if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
            return;
        ws = capped_size(ws);
        take_in_output(c);
        if (c.resize_window(ws.ws_col, ws.ws_row)) {
            capture_.set_size(ws);
            input_.set_size(ws);
            if (c.input_mode & ENABLE_WINDOW_INPUT) {
                INPUT_RECORD r{};
                r.EventType = WINDOW_BUFFER_SIZE_EVENT;
                r.Event.WindowBufferSizeEvent.dwSize = {static_cast<SHORT>(c.screen.width()),
                                                        static_cast<SHORT>(c.screen.height())};
                c.queue_input(&r, 1);
            }
        }
        repaint(c);
    }

    void repaint(Console &c) {
        renderer_.resize(c.window.Right - c.window.Left + 1, c.window.Bottom - c.window.Top + 1);
        c.screen.mark_all_dirty();
        c.cursor_changed = true;
        draw(c, false);
    }

    // The host thread: keys, captured output, signals' requests and paced frames.
    void run() {
        Console &c = *console_;
        std::unique_lock<ConsoleLock> lock(c.mutex);
        while (!stopping_) {
            Millis now = clock_.now();
            const std::optional<Millis> look =
                input_.active() && readers_ == 0 && InputCapture::has_input(c)
                    ? std::optional<Millis>(reader_look(now, served_input_))
                    : std::nullopt;
            // A Ctrl+C this thread read is left a frame interval for a program thread to raise
            // as its console call ends, where a handler that uses the console is safe; a
            // program busy elsewhere gets it from here after that.
            const InterruptGrace::Step interrupt =
                interrupt_grace_.look(now, c.interrupts.load(std::memory_order_relaxed) != 0);
            const int timeout =
                poll_timeout(now, {pacer_.next_slot(), decoder_.deadline(), look, interrupt.due});
            pollfd fds[4];
            nfds_t n = 0;
            fds[n++] = {wake_.reader(), POLLIN, 0};
            // While a thread waits for input it reads the keys; polling them here as well
            // would only make both threads race for the console at every key.
            host_reads_keys_ = input_alive_ && readers_ == 0;
            const nfds_t keys = host_reads_keys_ ? n : std::size(fds);
            if (host_reads_keys_)
                fds[n++] = {in_fd_, POLLIN, 0};
            if (capture_.active())
                fds[n++] = {capture_.reader(), POLLIN, 0};
            if (input_.active())
                fds[n++] = {input_.written(), POLLIN, 0};

            const bool held = capture_.held();
            const Millis held_since = held_since_ms_;
            const std::optional<Millis> wait_ends =
                timeout < 0 ? std::nullopt
                            : std::optional<Millis>(now + static_cast<Millis>(timeout));
            watch_calls(c);
            lock.unlock();
            if (interrupt.raise)
                c.raise_interrupts();
            // While the flow is held, the brief waits that look for a writer leave the console
            // to the program until there is something to do.
            while (poll_for(fds, n, timeout, held) == 0 && held && !capture_.write_under_way() &&
                   look_again_while_held(clock_.now(), held_since, wait_ends)) {
            }
            lock.lock();
            if (stopping_)
                break;
            if (last_words_.load()) {
                say_last_words(c);
                break;
            }
            if (capture_.held() &&
                (capture_.write_under_way() || hold_over(clock_.now(), held_since_ms_)))
                capture_.release();

            wake_.drain();
            // Signals first: keys typed after a resize belong to the new size.
            if (terminal_modes::take_resumed()) {
                if (output_alive_ && paste_)
                    write_all(out_fd_, kTakeSequence, sizeof kTakeSequence - 1);
                follow_size(c);
            }
            if (terminal_modes::take_resized())
                follow_size(c);
            if (keys < n && fds[keys].revents && readers_ == 0)
                take_in_input(c);
            take_in_output(c);
            input_.take_in_written(c);
            decoder_.tick(clock_.now(), records_);
            deliver(c);
            serve_standard_input(c);
            if (pacer_.at_slot(clock_.now(), changed(c)) == FramePacer::Slot::kDraw)
                draw(c, false);
        }
    }

    Console *console_ = nullptr;
    int in_fd_;
    int out_fd_;
    bool is_console_[3] = {false, false, false};
    bool input_alive_;
    bool output_alive_;
    const HostClock &clock_;
    // The host thread's frame slots and its grace for a Ctrl+C it read.
    FramePacer pacer_;
    InterruptGrace interrupt_grace_;
    // A call that found the host idle draws its change as it ends.
    bool draw_at_end_ = false;
    bool stopping_ = false;
    std::atomic<bool> finished_{false};
    // Exit has begun, in exit_thread_; late_ while a call after its hand-back holds the
    // terminal.
    std::atomic<bool> exiting_{false};
    // What the terminal's replies showed it supports; paste_ when bracketed paste is on.
    KeyDecoder::Features features_;
    bool paste_ = false;
    std::thread::id exit_thread_;
    bool late_ = false;
    // Console calls in a row that found no captured output, and when the flow was held.
    int calls_without_output_ = 0;
    Millis held_since_ms_ = 0;
    KeyDecoder decoder_;
    Renderer renderer_;
    OutputCapture capture_;
    InputCapture input_;
    // The last look found a reader of standard input and served it.
    bool served_input_ = false;
    WakePipe wake_;
    // A terminating signal's request for the last words, and the host thread's answer.
    std::atomic<bool> last_words_{false};
    WakePipe last_words_said_;
    std::atomic<bool> thread_running_{false};
    // Wakes the threads waiting for input (readers_ of them) when something else queued it.
    WakePipe reader_wake_;
    int readers_ = 0;
    // Whether the host thread's poll includes the keys.
    bool host_reads_keys_ = true;
    std::string frame_;
    std::vector<INPUT_RECORD> records_;
    pid_t owner_;
    std::thread thread_;
};

void finish_at_exit() {
    if (current_host)
        current_host->at_exit();
}

} // namespace

std::unique_ptr<Console> make_terminal_console() {
    // A terminal that cannot place its cursor has no screen buffer to show: output then is
    // as if redirected, keys still come from it.
    const char *term = std::getenv("TERM");
    const bool screen = !term || std::strcmp(term, "dumb") != 0;
    const bool streams[3] = {isatty(0) == 1, screen && isatty(1) == 1, screen && isatty(2) == 1};
    if (!streams[0] && !streams[1] && !streams[2])
        return nullptr;
    // Text written before the console existed reaches the terminal first, in its own modes.
    std::fflush(stdout);
    std::fflush(stderr);

    TerminalHost::Setup setup;
    std::copy(std::begin(streams), std::end(streams), setup.streams);
    if (streams[0])
        setup.in_fd = own_terminal_descriptor(0);
    const int shown = streams[1] ? 1 : streams[2] ? 2 : -1;
    if (shown > 0)
        setup.out_fd = own_terminal_descriptor(shown);
    if ((streams[0] && setup.in_fd < 0) || (shown > 0 && setup.out_fd < 0)) {
        no_console("no descriptor of its own on the terminal");
        for (int fd : {setup.in_fd, setup.out_fd})
            if (fd >= 0)
                close(fd);
        return nullptr;
    }
    if (setup.in_fd >= 0)
        terminal_modes::enter_raw(setup.in_fd, true);
    if (setup.out_fd >= 0)
        terminal_modes::enter_raw(setup.out_fd, false);

    winsize size{};
    int size_fd = setup.out_fd >= 0 ? setup.out_fd : setup.in_fd;
    if (ioctl(size_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        size.ws_col = 80;
        size.ws_row = 25;
    }
    size = capped_size(size);
    setup.size = size;

    const termios *modes = terminal_modes::saved_modes(size_fd);
    setup.keys.erase = modes ? static_cast<unsigned char>(modes->c_cc[VERASE]) : 0x7F;
    setup.keys.utf8 = utf8_locale();
    setup.drawing.utf8 = setup.keys.utf8;

    auto console = std::make_unique<Console>(size.ws_col, size.ws_row, 7);
    auto host = std::make_unique<TerminalHost>(setup);
    TerminalHost &h = *host;
    console->host = std::move(host);
    console->shared = true;
    if (const char *failed = h.start(*console)) {
        const int error = errno;
        terminal_modes::hand_back();
        console.reset();
        errno = error;
        no_console(failed);
        return nullptr;
    }
    return console;
}

} // namespace wincon

// The terminal host: the emulated console shown on the process's own terminal and fed by its
// keys. It wires together the parts, each in a file of its own:
// - terminal_attach.h: the terminal attached (raw, its size the console's) and asked where
//   its cursor is and what it supports;
// - output_flow.h: captured standard output and error taken into the console before every
//   call, or their flow held;
// - input_capture.h: standard input served from the console's input when a read waits;
// - key_handover.h: the keys, read by the host thread or by the program thread that waits;
// - terminal_frames.h: the frames drawn on the terminal;
// - host_pacing.h: when the host thread draws, goes idle, looks again, raises an interrupt;
// - host_exit.h: exit, late calls after it, parked threads and a signal's last words;
// - terminal_modes.h: raw mode, the hand-back, the signals.
//
// Threads: a host thread polls the terminal's input, the captured output, the captured input
// and a wake pipe: it queues keys, takes in output, serves reads of standard input, follows
// resizes and continues, raises an interrupt no call raised, and draws pending changes in its
// frame slots. The program's own thread draws before it waits for input, before it sleeps,
// with a bell, at exit, and at the end of the first call after the host thread went idle (so
// that a change after a pause shows at once); while it waits for input it reads the keys
// itself. Both hold the console (console_lock.h) for everything they touch, so the console is
// shared: every platform call holds it and lets before_call take in what the program wrote
// before it, except quick calls while the host has nothing for them to do (the flow held,
// frames paced).
#include "console_registry.h"
#include "host_clock.h"
#include "host_exit.h"
#include "host_pacing.h"
#include "input_capture.h"
#include "key_handover.h"
#include "output_flow.h"
#include "terminal_attach.h"
#include "terminal_frames.h"
#include "terminal_modes.h"
#include "wake_pipe.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace wincon {

namespace {

// While the output flow is held, how often the host thread looks for a writer waiting.
constexpr long kHoldCheckNs = 100'000;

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

class TerminalHost;
TerminalHost *current_host = nullptr;
void finish_at_exit();

class TerminalHost final : public ConsoleHost {
public:
    explicit TerminalHost(const TerminalSetup &setup)
        : in_fd_(setup.in_fd), clock_(*setup.clock), keys_(setup.in_fd, setup.keys, clock_, wake_),
          frames_(setup.out_fd, setup.drawing, setup.size), owner_(getpid()) {
        std::copy(std::begin(setup.streams), std::end(setup.streams), is_console_);
    }

    ~TerminalHost() override {
        finish();
        if (current_host == this)
            current_host = nullptr;
        if (getpid() == owner_)
            terminal_modes::reset();
        for (int fd : {in_fd_, frames_.fd()})
            if (fd >= 0)
                close(fd);
    }

    // Finds the terminal's cursor, captures the standard streams that are the console,
    // prepares the hand-back and starts the host thread. Returns what could not be had (errno
    // says why), with the terminal handed back, or null.
    const char *start(Console &console) {
        console_ = &console;
        const WakePipe &waiting = keys_.waiting_threads();
        if (!wake_.valid() || !waiting.valid()) {
            errno = wake_.valid() ? waiting.error() : wake_.error();
            exit_.set_finished();
            return "no pipe for the host thread";
        }
        const int out_fd = frames_.fd();
        // The terminal answers while the streams are captured.
        const SentQuery query = out_fd >= 0 ? send_query(in_fd_, out_fd) : SentQuery{};
        std::vector<int> targets;
        for (int fd : {1, 2})
            if (is_console_[fd])
                targets.push_back(fd);
        const termios *modes = terminal_modes::saved_modes(out_fd >= 0 ? out_fd : in_fd_);
        winsize size{};
        size.ws_col = static_cast<unsigned short>(console.screen.width());
        size.ws_row = static_cast<unsigned short>(console.screen.height());
        if (output_.start(targets, modes, size))
            for (int fd : targets)
                if (output_.saved(fd) >= 0)
                    terminal_modes::restore_descriptor(output_.saved(fd), fd);
        if (is_console_[0] && in_fd_ >= 0 && input_.start(size))
            terminal_modes::restore_descriptor(input_.saved(), 0);

        const TerminalReplies replies =
            receive_replies(query, keys_.decoder(), keys_.records(), clock_);
        const KeyDecoder::Features features = replies.features;
        keys_.deliver(console);
        if (const std::optional<COORD> at = replies.cursor)
            console.cursor = {
                static_cast<SHORT>(std::clamp<int>(at->X, 0, console.screen.width() - 1)),
                static_cast<SHORT>(std::clamp<int>(at->Y, 0, console.screen.height() - 1))};
        // The terminal keeps what it shows until the program writes over it.
        console.screen.clear_dirty();

        frames_.take_features(features, in_fd_ >= 0);
        TerminalFrames::note_cursor(console);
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
        exit_.thread_running = true;
        try {
            thread_ = std::thread([this] {
                run();
                exit_.thread_running = false;
            });
        } catch (const std::system_error &e) {
            exit_.thread_running = false;
            errno = e.code().value();
            failed = "no host thread";
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (failed) {
            const int error = errno;
            console.mutex.end_fast();
            current_host = nullptr;
            exit_.set_finished();
            terminal_modes::hand_back();
            output_.stop();
            input_.stop();
            errno = error;
        }
        return failed;
    }

    bool input_is_console() const override { return is_console_[0]; }
    bool output_is_console(int fd) const override {
        return (fd == 1 || fd == 2) && is_console_[fd];
    }
    bool input_alive() const override { return keys_.alive(); }

    void before_call(Console &c) override {
        if (exit_.finished()) {
            exit_.park_unless_exiting_thread(c);
            if (exit_.may_attach_late() && exit_.attach_late(c))
                watch_calls(c);
            if (!exit_.late())
                return;
        }
        // A resize the terminal reported before this call shows in it.
        if (terminal_modes::take_resized())
            follow_size(c);
        // The first change after an idle spell is drawn by the call that makes it, as it ends;
        // the host thread paces what follows.
        if (pacer_.call_after_idle()) {
            draw_at_end_ = true;
            c.every_call_ends = true;
        }
        if (output_.active() && !output_.held()) {
            const OutputFlow::CallTakeIn taken = output_.before_call(c, clock_);
            if (taken.taken > 0)
                wake_if_idle();
            if (taken.held_now) {
                // The host thread now looks for waiting writers.
                pacer_.keep_awake();
                wake_.notify();
            }
        }
        watch_calls(c);
    }

    void after_call(Console &c) override {
        if (draw_at_end_) {
            draw_at_end_ = false;
            c.every_call_ends = exit_.late();
            draw(c, false);
            wake_.notify();
        }
        if (exit_.late())
            detach_late(c);
    }

    // The exit steps, from the thread that runs exit: the hand-back, after which console
    // calls from that thread (exit handlers, static destructors) attach for the call alone.
    void at_exit() {
        exit_.begin_exit();
        finish();
    }

    void take_in_input(Console &c) override {
        if (!exit_.finished())
            keys_.read_available(c);
    }

    // Records another thread of the program queued end a wait as keys do.
    void input_queued(Console &) override { keys_.arrived(); }

    DWORD wait_for_input(Console &c, std::unique_lock<ConsoleLock> &lock,
                         DWORD milliseconds) override {
        if (exit_.finished() || in_fd_ < 0)
            return WAIT_FAILED;
        if (!c.input.empty())
            return WAIT_OBJECT_0;
        // What the program printed without a line end is on the screen before it waits. A
        // held flow stays held: what others write while it waits goes on as soon as the host
        // thread sees the writer, and the flow runs again at the hold's limit, so that a wait
        // between keys typed in quick succession costs no reads of the calls after it.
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
        const bool timed_out = keys_.wait(c, lock, milliseconds, exit_.finished_flag());
        // An idle host thread that left the keys to this wait reads them again from now on.
        if (keys_.host_thread_left_keys())
            wake_if_idle();
        if (exit_.finished())
            exit_.park_unless_exiting_thread(c);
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
            if (!exit_.finished()) {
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
        if (!exit_.finished())
            draw(c, true);
    }

    // The normal way out: the C streams flushed, what they wrote taken in, a last frame, then
    // the hand-back. Runs once, and only in the process that attached (not in a forked child).
    void finish() {
        if (exit_.finished() || !console_ || getpid() != owner_)
            return;
        console_->mutex.end_fast();
        {
            std::lock_guard<ConsoleLock> lock(console_->mutex);
            release_output();
        }
        std::fflush(nullptr);
        {
            std::lock_guard<ConsoleLock> lock(console_->mutex);
            exit_.stopping = true;
        }
        wake_.notify();
        if (thread_.joinable())
            thread_.join();
        {
            std::lock_guard<ConsoleLock> lock(console_->mutex);
            take_in_output(*console_);
            draw(*console_, false);
            exit_.set_finished();
            watch_calls(*console_);
            keys_.arrived();
        }
        terminal_modes::hand_back();
        output_.stop();
        input_.stop();
    }

private:
    void detach_late(Console &c) {
        draw(c, false);
        terminal_modes::hand_back();
        frames_.handed_back();
        exit_.detach_late(c);
        watch_calls(c);
    }

    // Before the hand-back of a terminating signal, in the signal's thread: the host thread
    // takes in what the program wrote last (an assert's message, the text before a crash)
    // and draws the last frame, as a Windows console shows everything written to it.
    // Async-signal-safe: an atomic flag, a byte to the host thread and a poll for its answer.
    static void request_last_words() {
        TerminalHost *h = current_host;
        if (!h || !h->exit_.thread_running.load() || getpid() != h->owner_)
            return;
        // A signal inside a console call of this thread: the host thread cannot have the
        // console, and the hand-back comes at once.
        if (h->console_ && h->console_->mutex.held_here())
            return;
        h->exit_.request_last_words(h->wake_);
    }

    // The host thread's part of the last words; it ends the thread, since the hand-back follows.
    void say_last_words(Console &c) {
        release_output();
        take_in_output(c);
        draw(c, false);
        exit_.stopping = true;
        exit_.last_words_said();
    }

    // Lets held output flow again, before the program sleeps or ends.
    void release_output() {
        output_.release();
        watch_calls(*console_);
    }

    // Whether quick calls must come to before_call: to take in captured output, to wake the
    // idle host thread, or because the terminal was handed back. While the flow is held and
    // frames are paced, nothing printed can be waiting and nothing needs waking.
    void watch_calls(Console &c) const {
        const bool needed = exit_.finished() || exit_.late() || pacer_.idle() ||
                            (output_.active() && !output_.held());
        c.quick_calls_need_host.store(needed, std::memory_order_relaxed);
    }

    // Flushes the C streams that are the console, with the console unlocked.
    void flush_streams() {
        if (!exit_.finished())
            output_.flush_streams();
    }

    void wake_if_idle() {
        if (pacer_.wake())
            wake_.notify();
    }

    std::size_t take_in_output(Console &c) {
        const std::size_t n = output_.take_in(c);
        if (n > 0)
            wake_if_idle();
        return n;
    }

    // A read of standard input that waits gets what it asks for, unless the library itself
    // is reading the keys; its echo is drawn in the next frame.
    void serve_standard_input(Console &c) {
        served_input_ =
            !keys_.program_reads() && input_.serve(c, [&] { take_in_output(c); });
        if (served_input_)
            pacer_.busy();
    }

    // Brings the terminal up to date, with a bell after the frame when asked; the next frame
    // slot is an interval after it.
    void draw(Console &c, bool with_bell) {
        const Millis now = clock_.now();
        if (frames_.draw(c, with_bell))
            pacer_.drawn(now);
    }

    // After a resize: the window takes the terminal's new size (the buffer only ever grows),
    // then a full repaint.
    void follow_size(Console &c) {
        winsize ws{};
        if (!terminal_size(frames_.fd() >= 0 ? frames_.fd() : in_fd_, ws))
            return;
        take_in_output(c);
        if (c.resize_window(ws.ws_col, ws.ws_row)) {
            output_.set_size(ws);
            input_.set_size(ws);
            if (c.input_mode & ENABLE_WINDOW_INPUT) {
                INPUT_RECORD r{};
                r.EventType = WINDOW_BUFFER_SIZE_EVENT;
                r.Event.WindowBufferSizeEvent.dwSize = {static_cast<SHORT>(c.screen.width()),
                                                        static_cast<SHORT>(c.screen.height())};
                c.queue_input(&r, 1);
            }
        }
        const Millis now = clock_.now();
        if (frames_.repaint(c))
            pacer_.drawn(now);
    }

    // The host thread: keys, captured output, signals' requests and paced frames.
    void run() {
        Console &c = *console_;
        std::unique_lock<ConsoleLock> lock(c.mutex);
        while (!exit_.stopping) {
            const Millis now = clock_.now();
            const std::optional<Millis> look =
                input_.active() && !keys_.program_reads() && InputCapture::has_input(c)
                    ? std::optional<Millis>(reader_look(now, served_input_))
                    : std::nullopt;
            // A Ctrl+C this thread read is left a frame interval for a program thread to raise
            // as its console call ends, where a handler that uses the console is safe; a
            // program busy elsewhere gets it from here after that.
            const InterruptGrace::Step interrupt =
                interrupt_grace_.look(now, c.interrupts.load(std::memory_order_relaxed) != 0);
            const int timeout = poll_timeout(
                now, {pacer_.next_slot(), keys_.pause_deadline(), look, interrupt.due});
            pollfd fds[4];
            nfds_t n = 0;
            fds[n++] = {wake_.reader(), POLLIN, 0};
            const bool host_reads_keys = keys_.host_thread_reads();
            const nfds_t keys = host_reads_keys ? n : std::size(fds);
            if (host_reads_keys)
                fds[n++] = {in_fd_, POLLIN, 0};
            if (output_.active())
                fds[n++] = {output_.reader(), POLLIN, 0};
            if (input_.active())
                fds[n++] = {input_.written(), POLLIN, 0};

            const bool held = output_.held();
            const Millis held_since = output_.held_since();
            const std::optional<Millis> wait_ends =
                timeout < 0 ? std::nullopt
                            : std::optional<Millis>(now + static_cast<Millis>(timeout));
            watch_calls(c);
            lock.unlock();
            if (interrupt.raise)
                c.raise_interrupts();
            // While the flow is held, the brief waits that look for a writer leave the console
            // to the program until there is something to do.
            while (poll_for(fds, n, timeout, held) == 0 && held && !output_.write_under_way() &&
                   look_again_while_held(clock_.now(), held_since, wait_ends)) {
            }
            lock.lock();
            if (exit_.stopping)
                break;
            if (exit_.last_words_requested()) {
                say_last_words(c);
                break;
            }
            output_.release_if_due(clock_.now());

            wake_.drain();
            // Signals first: keys typed after a resize belong to the new size.
            if (terminal_modes::take_resumed()) {
                frames_.resumed();
                follow_size(c);
            }
            if (terminal_modes::take_resized())
                follow_size(c);
            if (keys < n && fds[keys].revents && !keys_.program_reads())
                take_in_input(c);
            take_in_output(c);
            input_.take_in_written(c);
            keys_.tick(c);
            serve_standard_input(c);
            // A change the terminal can no longer take waits for nothing: the thread goes
            // quiet and idle rather than trying it again at every look.
            const bool to_draw = frames_.can_draw() && TerminalFrames::changed(c);
            if (pacer_.at_slot(clock_.now(), to_draw) == FramePacer::Slot::kDraw)
                draw(c, false);
        }
    }

    Console *console_ = nullptr;
    int in_fd_;
    bool is_console_[3] = {false, false, false};
    const HostClock &clock_;
    // Wakes the host thread: console calls, signals' handlers, the key hand-over.
    WakePipe wake_;
    KeyHandOver keys_;
    TerminalFrames frames_;
    OutputFlow output_;
    InputCapture input_;
    // The host thread's frame slots and its grace for a Ctrl+C it read.
    FramePacer pacer_;
    InterruptGrace interrupt_grace_;
    // The last look found a reader of standard input and served it.
    bool served_input_ = false;
    // A call that found the host idle draws its change as it ends.
    bool draw_at_end_ = false;
    HostExit exit_;
    pid_t owner_;
    std::thread thread_;
};

void finish_at_exit() {
    if (current_host)
        current_host->at_exit();
}

} // namespace

std::unique_ptr<Console> make_terminal_console() {
    std::optional<TerminalSetup> setup = attach_terminal();
    if (!setup)
        return nullptr;
    auto console = std::make_unique<Console>(setup->size.ws_col, setup->size.ws_row, 7);
    auto host = std::make_unique<TerminalHost>(*setup);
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

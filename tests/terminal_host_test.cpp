// The terminal host's pieces that need no terminal emulator: the capture of standard output,
// and the probe program run on a pseudo-terminal of the test's own to check the hand-back
// byte for byte and mode for mode, the starting cursor, order and drawing while the program
// computes. Every wait here is for a condition, with a deadline; the pacing's times are
// host_pacing_test's.
#include "output_capture.h"
#include "renderer.h"
#include "thread_waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using test_support::PollState;
using wincon::OutputCapture;

// A descriptor to capture, standing in for standard output: /dev/null until captured.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = open("/dev/null", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(target, 0);
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 30;
        ASSERT_TRUE(capture.start({target}, nullptr, size));
    }
    void TearDown() override {
        // The capture is undone while target is still open. After a test that called stop()
        // itself, this is a second call.
        capture.stop();
        close(target);
    }
    // Everything captured until `want` bytes came or five seconds passed.
    std::string drain_until(std::size_t want) {
        std::string got;
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Polls in steps of at most 100 ms so that the deadline is looked at even when nothing
        // arrives. The result can be longer than `want`, or shorter after a timeout, so callers
        // compare it themselves.
        while (got.size() < want && std::chrono::steady_clock::now() < give_up) {
            pollfd p{capture.reader(), POLLIN, 0};
            poll(&p, 1, 100);
            capture.drain([&](const char *b, std::size_t n) { got.append(b, n); }, SIZE_MAX);
        }
        return got;
    }
    int target = -1;
    OutputCapture capture;
};

TEST_F(CaptureTest, IsATerminalOfTheGivenSizeAndGivesBackExactlyTheBytesWritten) {
    EXPECT_EQ(isatty(target), 1);
    winsize size{};
    ASSERT_EQ(ioctl(target, TIOCGWINSZ, &size), 0);
    EXPECT_EQ(size.ws_col, 100);
    EXPECT_EQ(size.ws_row, 30);
    // No output processing: a line feed stays a line feed, control bytes stay as they are.
    const std::string text = "a\nb\r\tc\x1b[31m\x7f\x01";
    ASSERT_EQ(write(target, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // What was written before a drain is there at once: the take-in needs no waiting.
    std::string got;
    // A single drain without a poll() before it, unlike drain_until(), because the bytes must be
    // there already.
    capture.drain([&](const char *b, std::size_t n) { got.append(b, n); }, SIZE_MAX);
    EXPECT_EQ(got, text);
}

TEST_F(CaptureTest, MegabytesWrittenWithoutPauseAreNeitherBlockedNorLost) {
    // 8 << 20 is 8,388,608 bytes, or 2048 chunks of 4096. The writer has its own thread so that
    // this one can drain at the same time.
    constexpr std::size_t kTotal = 8 << 20;
    std::thread writer([this] {
        std::string chunk(4096, '\0');
        for (std::size_t done = 0; done < kTotal; done += chunk.size()) {
            // The letter depends on the position in the whole stream, not in the chunk. As 4096 %
            // 26 is 14, the second chunk starts with 'o', so a lost or repeated chunk shows up as
            // wrong letters.
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = static_cast<char>('a' + (done + i) % 26);
            std::size_t off = 0;
            while (off < chunk.size()) {
                // write() may take only part of the chunk. The loop goes on from off, and a failed
                // call is simply tried again.
                ssize_t w = write(target, chunk.data() + off, chunk.size() - off);
                if (w > 0)
                    off += static_cast<std::size_t>(w);
            }
        }
    });
    std::string got = drain_until(kTotal);
    writer.join();
    ASSERT_EQ(got.size(), kTotal);
    // Mismatches are summed and checked once, which avoids one assertion for each of eight million
    // bytes.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        wrong += got[i] != static_cast<char>('a' + i % 26);
    EXPECT_EQ(wrong, 0u);
}

TEST_F(CaptureTest, AChildWritingToTheCapturedStreamIsCapturedToo) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The copy that dup2() makes has no close-on-exec flag, so the shell inherits it as its
        // standard output.
        dup2(target, 1);
        // The text is printed only if the shell finds a terminal on descriptor 1, so its 19 bytes
        // prove both the terminal and the capture.
        execlp("sh", "sh", "-c", "test -t 1 && printf 'child on a terminal'", (char *)nullptr);
        // Reached only when the exec fails. _exit() keeps the forked copy of the test runner from
        // running its exit handlers.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(drain_until(19), "child on a terminal");
}

TEST_F(CaptureTest, StopPutsTheTargetBack) {
    capture.stop();
    struct stat st {}, null_st {};
    ASSERT_EQ(fstat(target, &st), 0);
    ASSERT_EQ(stat("/dev/null", &null_st), 0);
    // st_rdev identifies the device behind the descriptor, so equal values mean that target is
    // /dev/null again.
    EXPECT_EQ(st.st_rdev, null_st.st_rdev);
    EXPECT_EQ(isatty(target), 0);
}

// The probe program on a pseudo-terminal of the test's own, which answers the host's cursor
// query as a terminal would and keeps everything the probe draws.
class PtyProbe {
public:
    PtyProbe(const char *mode, std::string cursor_reply = "\x1b[1;1R")
        : reply_(std::move(cursor_reply) + "\x1b[?2026;2$y\x1b[?2004;2$y\x1bP1$r2 q\x1b\\" +
                 "\x1b[?62;22c") {
        char dir[] = "/tmp/conio-pty-XXXXXX";
        dir_ = mkdtemp(dir);
        log_ = dir_ + "/log";
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(master_);
        unlockpt(master_);
        std::string slave = ptsname(master_);
        // The terminal's size and modes are settled before the probe can change them.
        int slave_fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        ioctl(slave_fd, TIOCSWINSZ, &size);
        tcgetattr(slave_fd, &before_);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            int fd = open(slave.c_str(), O_RDWR);
            for (int i = 0; i < 3; ++i)
                dup2(fd, i);
            // Dispositions and mask as a program started from a terminal has them, whatever
            // the test runner left (a shell's background job ignores SIGINT and SIGQUIT).
            for (int sig = 1; sig < NSIG; ++sig)
                signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            setenv("LC_ALL", "C.UTF-8", 1);
            execl(CONIO_TERMINAL_PROBE, CONIO_TERMINAL_PROBE, mode, log_.c_str(), (char *)nullptr);
            _exit(127);
        }
        close(slave_fd);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyProbe() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            close(master_);
        std::remove(log_.c_str());
        rmdir(dir_.c_str());
    }

    // Reads what the probe draws, answering the cursor query, until `done()` holds or
    // `milliseconds` have passed; whether it held.
    template <typename Done>
    bool read_until(Done done, int milliseconds = 5000) {
        const auto give_up =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            read_available();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= give_up)
                return false;
            // The next look when the probe draws, or soon; with the terminal hung up, soon.
            pollfd p{master_, POLLIN, 0};
            poll(&p, master_ >= 0 ? 1 : 0, 10);
        }
    }
    std::string log() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool wait_for_log(const std::string &text, int milliseconds = 5000) {
        return read_until([&] { return log().find(text) != std::string::npos; }, milliseconds);
    }
    bool wait_for_drawn(const std::string &text) {
        return read_until([&] { return drawn_.find(text) != std::string::npos; });
    }
    // Whether the probe's main thread waits in poll (for a key), or the system does not show
    // where it is.
    bool main_thread_waits() const {
        return test_support::poll_state(pid_, pid_) != PollState::kNotInPoll;
    }
    // Whether another thread than the main one, the host's, waits in poll without a time-out
    // (or the system does not show it).
    bool host_thread_idle() const {
        return test_support::poll_state(pid_, pid_) == PollState::kUnknown ||
               test_support::other_thread_in(pid_, PollState::kWithoutTimeOut);
    }
    // Whether the main thread waits with a time-out while another thread, the host's gone
    // idle, waits without one (or the system does not show it).
    bool timed_wait_with_host_idle() const {
        const PollState main = test_support::poll_state(pid_, pid_);
        return main == PollState::kUnknown ||
               (main == PollState::kWithTimeOut &&
                test_support::other_thread_in(pid_, PollState::kWithoutTimeOut));
    }
    // Waits for the probe to end, still reading what it draws, then reads what it drew last;
    // its wait status, or -1 when it did not end.
    int finish() {
        int status = 0;
        if (!read_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }))
            return -1;
        reaped_ = true;
        // Everything drawn is read once the terminal reports that no one has it open.
        if (master_ >= 0)
            read_until([&] { return hung_up_; });
        return status;
    }
    void type(const std::string &bytes) {
        [[maybe_unused]] ssize_t w = write(master_, bytes.data(), bytes.size());
    }
    void hang_up() {
        close(master_);
        master_ = -1;
    }
    pid_t pid() const { return pid_; }
    const std::string &drawn() const { return drawn_; }
    termios modes_now() const {
        termios t{};
        tcgetattr(master_, &t);
        return t;
    }
    const termios &modes_before() const { return before_; }

private:
    void read_available() {
        if (master_ < 0)
            return;
        char b[4096];
        ssize_t n;
        while ((n = read(master_, b, sizeof b)) > 0) {
            drawn_.append(b, static_cast<std::size_t>(n));
            if (!answered_ && drawn_.find("\x1b[6n") != std::string::npos) {
                answered_ = true;
                [[maybe_unused]] ssize_t w = write(master_, reply_.data(), reply_.size());
            }
        }
        hung_up_ = n < 0 && errno == EIO;
    }

    std::string reply_;
    std::string dir_;
    std::string log_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    bool answered_ = false;
    bool hung_up_ = false;
    std::string drawn_;
    termios before_{};
};

// Compares the mode flags and control characters one by one. A memcmp() of the whole struct could
// trip over padding, and the line speeds are left out.
bool same_modes(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::size_t count(const std::string &s, const std::string &what) {
    std::size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

class HandBackOnSignal : public ::testing::TestWithParam<int> {};

TEST_P(HandBackOnSignal, RestoresTheTerminalOnceThenDiesOfTheSignal) {
    const int sig = GetParam();
    PtyProbe probe("wait");
    ASSERT_TRUE(probe.wait_for_log("ready")) << probe.log();
    // The signal comes while the probe waits for a key, its last frame drawn.
    ASSERT_TRUE(probe.read_until([&] { return probe.main_thread_waits(); }));
    EXPECT_FALSE(same_modes(probe.modes_now(), probe.modes_before())) << "raw while attached";
    kill(probe.pid(), sig);
    int status = probe.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(same_modes(probe.modes_now(), probe.modes_before()));
    // The prepared bytes once, the cursor where the console's is (column 5, row 6), last.
    const std::string hand_back = wincon::Renderer::restore_sequence() + "\x1b[7;6H";
    EXPECT_EQ(count(probe.drawn(), wincon::Renderer::restore_sequence()), 1u);
    ASSERT_GE(probe.drawn().size(), hand_back.size());
    EXPECT_EQ(probe.drawn().substr(probe.drawn().size() - hand_back.size()), hand_back);
}

INSTANTIATE_TEST_SUITE_P(TerminatingAndFatal, HandBackOnSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS,
                                           SIGFPE, SIGILL, SIGABRT, SIGPIPE),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Names each case after its signal without the SIG prefix, such as
                             // INT or SEGV.
                             return std::string(sigabbrev_np(info.param));
                         });

TEST(TerminalHost, StartsAtTheCursorTheTerminalReportsAndLeavesItThereOnExit) {
    // The terminal reports row 3, column 5. The same position has to end the output as
    // "\x1b[3;5H", since nothing in this run should have moved the cursor.
    PtyProbe probe("keys", "\x1b[3;5R");
    ASSERT_TRUE(probe.wait_for_log("ready")) << probe.log();
    probe.type("k");
    ASSERT_TRUE(probe.wait_for_log("kbhit"));
    probe.type("\x1b[21~"); // F10
    int status = probe.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string hand_back = wincon::Renderer::restore_sequence() + "\x1b[3;5H";
    ASSERT_GE(probe.drawn().size(), hand_back.size());
    EXPECT_EQ(probe.drawn().substr(probe.drawn().size() - hand_back.size()), hand_back);
    EXPECT_TRUE(same_modes(probe.modes_now(), probe.modes_before()));
}

TEST(TerminalHost, ABellReachesTheTerminalAfterTheTextWrittenBeforeIt) {
    PtyProbe probe("bell");
    ASSERT_TRUE(probe.wait_for_log("ready")) << probe.log();
    // The frame before the wait for a key.
    ASSERT_TRUE(probe.wait_for_drawn("after")) << probe.drawn();
    const std::string &d = probe.drawn();
    std::size_t before = d.find("before"), first_bell = d.find('\a');
    ASSERT_NE(first_bell, std::string::npos);
    std::size_t printed = d.find("printed"), second_bell = d.find('\a', first_bell + 1);
    ASSERT_NE(second_bell, std::string::npos);
    std::size_t after = d.find("after");
    EXPECT_LT(before, first_bell);
    EXPECT_LT(first_bell, printed);
    EXPECT_LT(printed, second_bell);
    EXPECT_LT(second_bell, after);
    probe.type("x");
    EXPECT_EQ(probe.finish(), 0);
}

TEST(TerminalHost, DrawsWhileTheProgramComputesAndFramesContinuousOutputNotPerCall) {
    PtyProbe probe("pace");
    ASSERT_TRUE(probe.wait_for_log("ready")) << probe.log();
    // The program computes for 300 ms after its change, without a console call; the change is
    // on the terminal before the computing is over.
    ASSERT_TRUE(probe.read_until([&] {
        return probe.drawn().find("computing") != std::string::npos ||
               probe.log().find("burst") != std::string::npos;
    })) << probe.log();
    EXPECT_NE(probe.drawn().find("computing"), std::string::npos) << "drawn only after it";
    ASSERT_TRUE(probe.wait_for_log("burst"));
    const std::size_t start = probe.drawn().size();
    ASSERT_TRUE(probe.wait_for_log("done"));
    EXPECT_EQ(probe.finish(), 0);
    // Console calls without pause: frames at the pace of the frame slots, not one a call.
    const std::string log = probe.log();
    const std::size_t calls = std::strtoul(log.c_str() + log.find("done ") + 5, nullptr, 10);
    const std::size_t frames = count(probe.drawn().substr(start), "\x1b[?2026h");
    EXPECT_GE(frames, 1u);
    EXPECT_LT(frames * 2, calls) << frames << " frames for " << calls << " calls";
}

TEST(TerminalHost, TextWrittenJustBeforeAConsoleCallIsInTheConsoleFirst) {
    for (const char *mode : {"order", "order-unheld"}) {
        PtyProbe probe(mode);
        ASSERT_TRUE(probe.wait_for_log("done")) << mode << ": " << probe.log();
        EXPECT_NE(probe.log().find("order wrong 0 of 1000"), std::string::npos) << mode << ": "
                                                                                << probe.log();
        EXPECT_EQ(probe.finish(), 0);
    }
}

// The program's thread passes the console's lock; another thread's calls at the same time
// still run one at a time with its calls, and no cell is lost. The same with every call
// locking.
TEST(TerminalHost, TwoThreadsWritingAtOnceLoseNothing) {
    for (const char *mode : {"threads", "threads-locked"}) {
        PtyProbe probe(mode);
        ASSERT_TRUE(probe.wait_for_log("done", 60000)) << mode << ": " << probe.log();
        EXPECT_NE(probe.log().find("torn 0 0 lost 0 0"), std::string::npos) << mode << ": "
                                                                           << probe.log();
        EXPECT_EQ(probe.finish(), 0);
    }
}

// Long runs of console calls hold the output flow; text written then by any thread or by a
// child still comes before the next call. Without holding the order is the same.
TEST(TerminalHost, TextWrittenWhileTheOutputFlowIsHeldIsInTheConsoleFirst) {
    for (const char *mode : {"burst", "burst-unheld"}) {
        const bool holds = std::string(mode) == "burst";
        PtyProbe probe(mode);
        ASSERT_TRUE(probe.wait_for_log("done", 60000)) << mode << ": " << probe.log();
        const std::string log = probe.log();
        for (const char *line : {"thread wrong 0 of 200", "other wrong 0 of 50", "child wrong 0 of 10"})
            EXPECT_NE(log.find(line), std::string::npos) << mode << ": " << log;
        if (!holds) {
            EXPECT_NE(log.find("held 0\n"), std::string::npos) << log;
        } else {
#ifdef __linux__
            EXPECT_EQ(log.find("held 0\n"), std::string::npos) << "the flow was never held: " << log;
#endif
        }
        EXPECT_EQ(probe.finish(), 0);
    }
}

TEST(TerminalHost, CtrlCInterruptsWhileInputIsProcessed) {
    PtyProbe probe("cooked");
    ASSERT_TRUE(probe.wait_for_log("ready")) << probe.log();
    // The byte that Ctrl+C sends. The probe must die of SIGINT and still hand the terminal back
    // with its old modes.
    probe.type("\x03");
    int status = probe.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(same_modes(probe.modes_now(), probe.modes_before()));
}

TEST(TerminalHost, TimedWaitsRunOutOrEndWithAKeyAndKeysAreReadWhileTheProgramComputes) {
    PtyProbe probe("timed");
    ASSERT_TRUE(probe.wait_for_log("first")) << probe.log();
    EXPECT_NE(probe.log().find("first timed out"), std::string::npos) << probe.log();
    // The second wait under way, and the host's thread gone idle meanwhile: the wait reads the
    // key itself.
    ASSERT_TRUE(probe.read_until([&] { return probe.timed_wait_with_host_idle(); }));
    probe.type("a");
    ASSERT_TRUE(probe.wait_for_log("computing")) << probe.log();
    EXPECT_NE(probe.log().find("second signalled"), std::string::npos) << probe.log();
    // The waits read the keys themselves; once they are over, the host reads them again.
    probe.type("\x03");
    int status = probe.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status << " " << probe.log();
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(TerminalHost, ARecordAnotherThreadQueuesEndsAWaitAtOnce) {
    PtyProbe probe("queued");
    ASSERT_TRUE(probe.wait_for_log("done")) << probe.log();
    // This test types nothing, so key q can only be the record queued inside the probe, and the
    // logged time shows that the wait did not run its full length.
    EXPECT_NE(probe.log().find("wait signalled after less than 5 s key q"), std::string::npos)
        << probe.log();
    int status = probe.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalHost, WhatOthersPrintWhileTheProgramWaitsWithTheFlowHeldShowsBeforeTheKey) {
    PtyProbe probe("heldwait");
    ASSERT_TRUE(probe.wait_for_log("ready")) << probe.log();
    // No key comes until the text has been drawn: the program still waits.
    EXPECT_TRUE(probe.wait_for_drawn("thread text child text")) << probe.log();
    EXPECT_EQ(probe.log().find("done"), std::string::npos);
    probe.type("x");
    ASSERT_TRUE(probe.wait_for_log("done")) << probe.log();
    EXPECT_EQ(probe.finish(), 0);
}

// A change the terminal can no longer show (it hung up, the program lives on) leaves the host
// thread idle, not trying to draw it again and again.
TEST(TerminalHost, ChangesAfterTheTerminalWentAwayLeaveTheHostThreadIdle) {
    PtyProbe probe("gone");
    ASSERT_TRUE(probe.wait_for_log("ready")) << probe.log();
    ASSERT_TRUE(probe.read_until([&] { return probe.main_thread_waits(); }));
    probe.hang_up();
    ASSERT_TRUE(probe.wait_for_log("changed")) << probe.log();
    EXPECT_TRUE(probe.read_until([&] { return probe.host_thread_idle(); }, 2000));
}

TEST(TerminalHost, AfterAHangUpTheWaitReturnsAndTheCountFails) {
    PtyProbe probe("nokeys");
    ASSERT_TRUE(probe.wait_for_log("ready console-input yes")) << probe.log();
    // The hang-up comes while the probe waits.
    ASSERT_TRUE(probe.read_until([&] { return probe.main_thread_waits(); }));
    probe.hang_up();
    int status = probe.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(probe.log().find("wait failed count failed"), std::string::npos) << probe.log();
}

} // namespace

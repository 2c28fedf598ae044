// Who is seen waiting to read a terminal: a thread of this process and a child blocked in read()
// on the device, with the count they ask for, and a thread waiting for its input in poll,
// select or epoll; a read of another device, or none at all, is not.
#include "pseudo_terminal.h"
#include "read_waiters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Waits (up to 5 s) until what waiting_read sees is `expected`.
bool sees(dev_t device, std::optional<std::size_t> expected) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (wincon::waiting_read(device) != expected) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ReadWaiters : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wincon::read_waiters_visible())
            GTEST_SKIP() << "this system does not show a waiting thread's system call";
        ASSERT_TRUE(wincon::open_pseudo_terminal(pty));
        struct stat st {};
        ASSERT_EQ(fstat(pty.slave, &st), 0);
        device = st.st_rdev;
    }
    void TearDown() override {
        if (pty.master >= 0) {
            close(pty.master);
            close(pty.slave);
        }
    }
    // Hands a waiting reader a line.
    void give_line() const { ASSERT_EQ(write(pty.master, "x\n", 2), 2); }

    wincon::PseudoTerminal pty;
    dev_t device = 0;
};

TEST_F(ReadWaiters, AThreadBlockedInReadOnTheDeviceAndNoOther) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // It asks for more than the terminal's reader, so that counting it would show.
    std::thread pipe_reader([&] {
        char b[500];
        [[maybe_unused]] ssize_t n = read(pipe_fds[0], b, sizeof b);
    });
    std::thread reader([&] {
        char b[77];
        [[maybe_unused]] ssize_t n = read(pty.slave, b, sizeof b);
    });
    EXPECT_TRUE(sees(device, 77));
    give_line();
    reader.join();
    EXPECT_EQ(wincon::waiting_read(device), std::nullopt);

    ASSERT_EQ(write(pipe_fds[1], "x", 1), 1);
    pipe_reader.join();
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

// A wait for input that does not read yet, in each of the calls a program may wait in.
TEST_F(ReadWaiters, AThreadWaitingForInputInPollSelectOrEpoll) {
    using Wait = void (*)(int fd);
    const std::pair<const char *, Wait> waits[] = {
        {"poll",
         [](int fd) {
             pollfd p[2] = {{-1, POLLIN, 0}, {fd, POLLIN, 0}};
             poll(p, 2, 5000);
         }},
        {"select",
         [](int fd) {
             fd_set set;
             FD_ZERO(&set);
             FD_SET(fd, &set);
             timeval limit{5, 0};
             select(fd + 1, &set, nullptr, nullptr, &limit);
         }},
        {"epoll",
         [](int fd) {
             const int e = epoll_create1(EPOLL_CLOEXEC);
             epoll_event watched{};
             watched.events = EPOLLIN;
             epoll_ctl(e, EPOLL_CTL_ADD, fd, &watched);
             epoll_event got{};
             epoll_wait(e, &got, 1, 5000);
             close(e);
         }},
    };
    for (const auto &[name, wait] : waits) {
        SCOPED_TRACE(name);
        std::thread waiter(wait, pty.slave);
        EXPECT_TRUE(sees(device, wincon::kUnsaid));
        give_line();
        waiter.join();
        char line[8];
        ASSERT_EQ(read(pty.slave, line, sizeof line), 2);
        EXPECT_EQ(wincon::waiting_read(device), std::nullopt);
    }
}

TEST_F(ReadWaiters, AChildBlockedInReadOnTheDevice) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char b[5];
        _exit(read(pty.slave, b, sizeof b) > 0 ? 0 : 1);
    }
    EXPECT_TRUE(sees(device, 5));
    give_line();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(wincon::waiting_read(device), std::nullopt);
}

} // namespace

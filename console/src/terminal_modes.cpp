// Raw mode, the hand-back and the signals that lead to it.
//
// State: up to two terminal devices (the one keys come from and the one drawn on, usually the
// same), each with its saved and its raw modes and the descriptor the host gave for it; the
// prepared hand-back bytes and the descriptor they go to; the descriptors to put back; the
// cursor cell.
// All of it is plain static storage filled before the signal handlers can look at it, and the
// handlers touch nothing else, so that they stay async-signal-safe.
#include "terminal_modes.h"

#include "decimal.h"
#include "write_all.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wincon::terminal_modes {

namespace {

struct Device {
    int fd = -1;
    dev_t rdev = 0;
    bool keys_are_read = false;
    // The modes found were another instance's raw ones (a program beside this one in a
    // pipeline): that instance hands the terminal back, this one leaves its modes alone.
    bool borrowed = false;
    termios saved{};
    termios raw{};
};

constexpr int kMaxDevices = 2;
Device devices[kMaxDevices];
std::atomic<int> device_count{0};

char restore_bytes[512];
std::size_t restore_length = 0;
std::atomic<int> restore_fd{-1};
std::atomic<int> cursor_column{0};
std::atomic<int> cursor_row{0};

struct Descriptor {
    int saved;
    int target;
};
Descriptor descriptors[3];
std::atomic<int> descriptor_count{0};

// The process that took the terminal: a forked child leaves it to its parent.
std::atomic<pid_t> owner{0};
std::atomic<bool> given_back{false};
std::atomic<bool> resized{false};
std::atomic<bool> resumed{false};
std::atomic<int> wake_fd{-1};
bool handlers_installed = false;
struct sigaction previous_winch {};
struct sigaction previous_cont {};

// Raw modes carry this mark in a character that no mode without line editing uses, so that
// a second instance on the terminal knows them for the library's own.
#ifdef VEOL2
constexpr cc_t kRawMark = 0x1E;
#endif

bool ours_raw(const termios &t) {
    const bool raw = !(t.c_oflag & OPOST) && !(t.c_lflag & (ECHO | ICANON)) &&
                     t.c_cc[VMIN] == 1 && t.c_cc[VTIME] == 0;
#ifdef VEOL2
    return raw && t.c_cc[VEOL2] == kRawMark;
#else
    return raw;
#endif
}

termios raw_modes(const termios &saved, bool keys_are_read) {
    termios t = saved;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    if (keys_are_read) {
        t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IXON);
        t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        t.c_cflag |= CS8;
    }
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
#ifdef VEOL2
    t.c_cc[VEOL2] = kRawMark;
#endif
    return t;
}

// The prepared bytes, then the cursor moved to its cell.
void write_restore() {
    int fd = restore_fd.load();
    if (fd < 0)
        return;
    write_all(fd, restore_bytes, restore_length);
    char move[32];
    char *p = move;
    *p++ = '\x1b';
    *p++ = '[';
    p = put_number(p, cursor_row.load() + 1);
    *p++ = ';';
    p = put_number(p, cursor_column.load() + 1);
    *p++ = 'H';
    write_all(fd, move, static_cast<std::size_t>(p - move));
}

void set_modes(bool raw) {
    int n = device_count.load();
    for (int i = 0; i < n; ++i)
        while ((raw || !devices[i].borrowed) &&
               tcsetattr(devices[i].fd, TCSANOW, raw ? &devices[i].raw : &devices[i].saved) != 0 &&
               errno == EINTR) {
        }
}

bool ours() { return getpid() == owner.load(); }

void wake() {
    int fd = wake_fd.load();
    if (fd >= 0) {
        char b = 1;
        [[maybe_unused]] ssize_t w = ::write(fd, &b, 1);
    }
}

// The terminal back for a stop; the saved descriptors stay, since the program goes on later.
void suspend() {
    if (given_back.load() || !ours())
        return;
    write_restore();
    set_modes(false);
}

void resume() {
    if (given_back.load() || !ours())
        return;
    set_modes(true);
    resumed.store(true);
    wake();
}

void chain(const struct sigaction &previous, int sig, siginfo_t *info, void *context) {
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(sig, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
               previous.sa_handler != nullptr) {
        previous.sa_handler(sig);
    }
}

std::atomic<void (*)()> last_words{nullptr};

void on_terminating_signal(int sig) {
    int saved_errno = errno;
    if (auto hook = last_words.load(); hook && ours() && !given_back.load())
        hook();
    hand_back();
    // Installed with SA_RESETHAND and SA_NODEFER: the default action is back and nothing
    // blocks the signal, so this ends the process as the signal would have.
    raise(sig);
    errno = saved_errno;
}

void on_stop(int);

void install_stop_handler() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_RESETHAND | SA_NODEFER;
    sigaction(SIGTSTP, &sa, nullptr);
}

void on_stop(int) {
    int saved_errno = errno;
    suspend();
    raise(SIGTSTP); // the default action: stopped here until continued
    install_stop_handler();
    resume();
    errno = saved_errno;
}

void on_continue(int sig, siginfo_t *info, void *context) {
    int saved_errno = errno;
    resume();
    chain(previous_cont, sig, info, context);
    errno = saved_errno;
}

void on_resize(int sig, siginfo_t *info, void *context) {
    int saved_errno = errno;
    resized.store(true);
    wake();
    chain(previous_winch, sig, info, context);
    errno = saved_errno;
}

bool is_default(int sig) {
    struct sigaction current {};
    return sigaction(sig, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_DFL;
}

void install_chained(int sig, void (*handler)(int, siginfo_t *, void *),
                     struct sigaction &previous) {
    struct sigaction sa {};
    sa.sa_sigaction = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_SIGINFO;
    sigaction(sig, &sa, &previous);
}

} // namespace

bool enter_raw(int fd, bool keys_are_read) {
    struct stat st {};
    if (!isatty(fd) || fstat(fd, &st) != 0)
        return false;
    int n = device_count.load();
    for (int i = 0; i < n; ++i) {
        Device &d = devices[i];
        if (d.rdev != st.st_rdev)
            continue;
        if (keys_are_read && !d.keys_are_read) {
            d.raw = raw_modes(d.saved, true);
            d.keys_are_read = true;
            tcsetattr(d.fd, TCSANOW, &d.raw);
        }
        return true;
    }
    if (n == kMaxDevices)
        return false;
    Device &d = devices[n];
    if (tcgetattr(fd, &d.saved) != 0)
        return false;
    d.fd = fd;
    owner.store(getpid());
    d.rdev = st.st_rdev;
    d.keys_are_read = keys_are_read;
    d.borrowed = ours_raw(d.saved);
    d.raw = raw_modes(d.saved, keys_are_read);
    tcsetattr(d.fd, TCSANOW, &d.raw);
    device_count.store(n + 1);
    return true;
}

const termios *saved_modes(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return nullptr;
    for (int i = 0; i < device_count.load(); ++i)
        if (devices[i].rdev == st.st_rdev)
            return &devices[i].saved;
    return nullptr;
}

void prepare_hand_back(int fd, std::string_view bytes) {
    restore_length = std::min(bytes.size(), sizeof restore_bytes);
    std::memcpy(restore_bytes, bytes.data(), restore_length);
    restore_fd.store(fd);
}

void set_cursor(int column, int row) {
    cursor_column.store(std::max(column, 0));
    cursor_row.store(std::max(row, 0));
}

void restore_descriptor(int saved, int target) {
    int n = descriptor_count.load();
    if (n < 3) {
        descriptors[n] = {saved, target};
        descriptor_count.store(n + 1);
    }
}

void install_signal_handlers(int fd) {
    wake_fd.store(fd);
    if (handlers_installed)
        return;
    handlers_installed = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                    SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP,
                    SIGVTALRM, SIGPROF}) {
        if (!is_default(sig))
            continue;
        struct sigaction sa {};
        sa.sa_handler = on_terminating_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &sa, nullptr);
    }
    if (is_default(SIGTSTP))
        install_stop_handler();
    install_chained(SIGCONT, on_continue, previous_cont);
    install_chained(SIGWINCH, on_resize, previous_winch);
}

void before_fatal_hand_back(void (*hook)()) { last_words.store(hook); }

// A plain load first: the answer is almost always no, and it is asked on every console call.
bool take_resized() { return resized.load(std::memory_order_relaxed) && resized.exchange(false); }
bool take_resumed() { return resumed.load(std::memory_order_relaxed) && resumed.exchange(false); }

bool hand_back() {
    if (!ours() || given_back.exchange(true))
        return false;
    write_restore();
    set_modes(false);
    int n = descriptor_count.load();
    for (int i = 0; i < n; ++i)
        while (dup2(descriptors[i].saved, descriptors[i].target) < 0 && errno == EINTR) {
        }
    return true;
}

bool handed_back() { return given_back.load(); }

bool take_again() {
    if (!ours() || !given_back.load())
        return false;
    descriptor_count.store(0);
    set_modes(true);
    given_back.store(false);
    return true;
}

void reset() {
    device_count.store(0);
    descriptor_count.store(0);
    restore_fd.store(-1);
    restore_length = 0;
    wake_fd.store(-1);
    last_words.store(nullptr);
    resized.store(false);
    resumed.store(false);
    given_back.store(false);
}

} // namespace wincon::terminal_modes

#include "input_capture.h"

#include "console.h"
#include "pseudo_terminal.h"
#include "read_waiters.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace wincon {

namespace {

constexpr char kEndOfFile = 0x04;  // the pseudo-terminal's VEOF
constexpr char kQuote = 0x16;      // its VLNEXT: takes the next byte as it is
constexpr char kConsoleEndOfFile = 0x1A; // Ctrl+Z

} // namespace

InputCapture::~InputCapture() { stop(); }

bool InputCapture::start(const winsize &size) {
    if (active() || !read_waiters_visible())
        return false;
    PseudoTerminal pair;
    struct stat st {};
    if (!open_pseudo_terminal(pair))
        return false;
    const int master = pair.master, slave = pair.slave;
    const int saved = fcntl(0, F_DUPFD_CLOEXEC, 3);
    if (fstat(slave, &st) != 0 || saved < 0 || dup2(slave, 0) < 0) {
        if (saved >= 0)
            close(saved);
        close(slave);
        close(master);
        return false;
    }
    ioctl(slave, TIOCSWINSZ, &size);
    master_ = master;
    slave_ = slave;
    saved_ = saved;
    device_ = st.st_rdev;
    // A console starts in line mode.
    set_line_mode(true);
    applied_line_ = true;
    return true;
}

bool InputCapture::has_input(const Console &c) {
    return !c.line_rest.empty() ||
           std::any_of(c.input.begin(), c.input.end(),
                       [](const INPUT_RECORD &r) { return typed_count(r) > 0; });
}

bool InputCapture::serve(Console &c, const std::function<void()> &reader_found) {
    if (!active() || !has_input(c))
        return false;
    // A poll, unlike the unread count, first moves what was written to the master on to the
    // line discipline, so that what was given a moment ago counts as unread.
    pollfd unread{slave_, POLLIN, 0};
    if (poll(&unread, 1, 0) != 0)
        return false;
    const std::optional<std::size_t> wanted = waiting_read(device_);
    if (!wanted)
        return false;
    reader_found();
    // The pseudo-terminal follows the console's mode as it changes. A reader that has made it
    // raw itself since (a program of this library started as a child takes its terminal raw,
    // as it would take the shared console on Windows) is given characters as they come.
    const bool console_line = (c.input_mode & ENABLE_LINE_INPUT) != 0;
    if (console_line != applied_line_) {
        set_line_mode(console_line);
        applied_line_ = console_line;
    }
    termios now{};
    const bool line = tcgetattr(slave_, &now) == 0 ? (now.c_lflag & ICANON) != 0 : console_line;
    if (!line) {
        give(take_raw_characters(c.input, *wanted));
        return true;
    }
    if (c.line_rest.empty()) {
        if (!c.line_editor.take_keys(c, (c.input_mode & ENABLE_ECHO_INPUT) != 0))
            return true;
        c.line_rest = c.line_editor.take_line();
    }
    give_line(c.line_rest);
    c.line_rest.clear();
    return true;
}

// The canonical mode that takes a line whole, or the raw one; nothing echoed, no signals from
// bytes, no translation.
void InputCapture::set_line_mode(bool line) {
    termios now{};
    if (tcgetattr(slave_, &now) != 0)
        return;
    termios t = now;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ISIG | ICANON | IEXTEN);
    if (line) {
        t.c_lflag |= ICANON | IEXTEN;
        t.c_cc[VEOF] = kEndOfFile;
        t.c_cc[VLNEXT] = kQuote;
    } else {
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
    }
    tcsetattr(slave_, TCSANOW, &t);
}

// A console line ("text\r\n", or what a short read left of one) as the canonical mode takes
// it: control characters quoted, the line feed a reader of the C library expects, and a Ctrl+Z
// as the end of file after what came before it.
void InputCapture::give_line(const std::string &line) {
    std::string text = line;
    const bool ended = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    if (ended)
        text.resize(text.size() - 2);
    const std::size_t stop = text.find(kConsoleEndOfFile);
    const bool end_of_file = stop != std::string::npos;
    if (end_of_file)
        text.resize(stop);
    std::string bytes;
    for (char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7F)
            bytes += kQuote;
        bytes += ch;
    }
    // An end of file after text first hands over the text, then comes alone.
    if (end_of_file)
        bytes += text.empty() ? std::string(1, kEndOfFile) : std::string(2, kEndOfFile);
    else
        bytes += ended ? '\n' : kEndOfFile;
    give(bytes);
}

void InputCapture::give(const std::string &bytes) {
    const char *p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(master_, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        // Nothing is given while anything is unread, and a line fits the terminal's buffer.
        if (w <= 0)
            return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void InputCapture::take_in_written(Console &c) {
    if (!active())
        return;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        c.write_text(buffer, static_cast<std::size_t>(n));
    }
}

void InputCapture::set_size(const winsize &size) {
    if (active())
        ioctl(slave_, TIOCSWINSZ, &size);
}

void InputCapture::stop() {
    if (!active())
        return;
    dup2(saved_, 0);
    close(saved_);
    close(slave_);
    close(master_);
    master_ = slave_ = saved_ = -1;
}

} // namespace wincon

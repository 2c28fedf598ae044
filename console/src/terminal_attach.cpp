#include "terminal_attach.h"

#include "pseudo_terminal.h"
#include "terminal_modes.h"
#include "write_all.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wincon {

namespace {

// Long enough for a terminal at the far end of a slow link; only a terminal that answers
// neither query waits it out.
constexpr Millis kQueryTimeoutMs = 500;
constexpr int kMaxSide = 32766;
constexpr long kMaxCells = 1L << 24;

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

// Each side within what a console's 16-bit coordinates hold, and the whole within a memory
// bound (the rows give way to it).
winsize capped_size(winsize ws) {
    const int cols = std::min<int>(ws.ws_col, kMaxSide);
    const int rows = static_cast<int>(
        std::min<long>({static_cast<long>(ws.ws_row), kMaxSide, kMaxCells / std::max(cols, 1)}));
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    return ws;
}

bool same_device(int a, int b) {
    struct stat sa {}, sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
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
    return keep_above_standard(own);
}

} // namespace

void no_console(const char *what) {
    std::fprintf(stderr, "conio: no console on the terminal: %s: %s\n", what, std::strerror(errno));
}

bool terminal_size(int fd, winsize &size) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
        return false;
    size = capped_size(ws);
    return true;
}

std::optional<TerminalSetup> attach_terminal() {
    const char *term = std::getenv("TERM");
    const bool screen = !term || std::strcmp(term, "dumb") != 0;
    const bool streams[3] = {isatty(0) == 1, screen && isatty(1) == 1, screen && isatty(2) == 1};
    if (!streams[0] && !streams[1] && !streams[2])
        return std::nullopt;
    // Text written before the console existed reaches the terminal first, in its own modes.
    std::fflush(stdout);
    std::fflush(stderr);

    TerminalSetup setup;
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
        return std::nullopt;
    }
    if (setup.in_fd >= 0)
        terminal_modes::enter_raw(setup.in_fd, true);
    if (setup.out_fd >= 0)
        terminal_modes::enter_raw(setup.out_fd, false);

    const int size_fd = setup.out_fd >= 0 ? setup.out_fd : setup.in_fd;
    if (!terminal_size(size_fd, setup.size)) {
        setup.size.ws_col = 80;
        setup.size.ws_row = 25;
    }
    const termios *modes = terminal_modes::saved_modes(size_fd);
    setup.keys.erase = modes ? static_cast<unsigned char>(modes->c_cc[VERASE]) : 0x7F;
    setup.keys.utf8 = utf8_locale();
    setup.drawing.utf8 = setup.keys.utf8;
    setup.drawing.erase_in_colour = Renderer::erases_in_colour(std::getenv("TERM"));
    return setup;
}

SentQuery send_query(int in_fd, int out_fd) {
    SentQuery sent;
    sent.from_input = in_fd >= 0 && same_device(in_fd, out_fd);
    sent.reply_fd = sent.from_input ? in_fd : -1;
    if (!sent.from_input && (fcntl(out_fd, F_GETFL) & O_ACCMODE) == O_RDWR)
        sent.reply_fd = out_fd;
    // After the cursor, what the terminal supports of the modes and settings that are turned
    // on only where it says so: synchronized output, bracketed paste (DECRQM), the cursor
    // shape (DECRQSS). The device attributes come last, so the wait ends as soon as the
    // terminal has said all it will.
    static constexpr char query[] = "\x1b[6n\x1b[?2026$p\x1b[?2004$p\x1bP$q q\x1b\\\x1b[c";
    if (sent.reply_fd >= 0 && !write_all(out_fd, query, sizeof query - 1))
        sent.reply_fd = -1;
    return sent;
}

TerminalReplies receive_replies(const SentQuery &sent, KeyDecoder &input_decoder,
                                std::vector<INPUT_RECORD> &records, const HostClock &clock) {
    TerminalReplies replies;
    const int reply_fd = sent.reply_fd;
    const bool from_input = sent.from_input;
    if (reply_fd < 0)
        return replies;
    KeyDecoder other;
    KeyDecoder &decoder = from_input ? input_decoder : other;
    // A report that comes after the time-out (a slow link) is still taken for one, never for
    // a key: the input's decoder keeps expecting it until the device attributes show it will
    // not come.
    decoder.expect_cursor_report();
    const Millis deadline = clock.now() + kQueryTimeoutMs;
    for (bool attributes = false; !attributes;) {
        const Millis now = clock.now();
        if (now >= deadline)
            break;
        pollfd in{reply_fd, POLLIN, 0};
        const int ready = poll(&in, 1, millis_until(deadline, now));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || !(in.revents & POLLIN))
            break;
        unsigned char buffer[256];
        // Another process on the same terminal may have taken what poll saw.
        const ssize_t n = ::read(reply_fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        decoder.feed(buffer, static_cast<std::size_t>(n), clock.now(), records);
        if (auto r = decoder.take_cursor_report())
            replies.cursor = r;
        attributes = decoder.take_device_attributes();
    }
    replies.features = decoder.features();
    // Keys typed on another terminal than the input are not this console's.
    if (!from_input)
        records.clear();
    return replies;
}

} // namespace wincon

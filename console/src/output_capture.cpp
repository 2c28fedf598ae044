#include "output_capture.h"

#include "pseudo_terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#define CONIO_HAS_FLBF 1
#endif

namespace wincon {

namespace {

// drain() checks its limit only between reads, so a limit of 1 can still take 65536 bytes.
constexpr std::size_t kChunk = 64 * 1024;

bool holding_allowed = true;

// Whether the stream has a terminal's default buffering, rather than what the program chose:
// line buffering, or none chosen yet (a stream not written to has no buffer yet).
bool line_buffered([[maybe_unused]] FILE *stream) {
#ifdef CONIO_HAS_FLBF
    return __flbf(stream) != 0 || __fbufsize(stream) == 0;
#else
    return true;
#endif
}

} // namespace

OutputCapture::~OutputCapture() { stop(); }

bool OutputCapture::start(const std::vector<int> &targets, const termios *modes,
                          const winsize &size) {
    if (active() || targets.empty())
        return false;
    PseudoTerminal pair;
    if (!open_pseudo_terminal(pair))
        return false;
    const int reader = pair.master, writer = pair.slave;
    const char *name = pair.name.c_str();
    termios t{};
    if (modes)
        t = *modes;
    else
        tcgetattr(writer, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(writer, TCSANOW, &t);
    ioctl(writer, TIOCSWINSZ, &size);

    // Text the program wrote before the console existed goes where it was meant to go.
    std::fflush(stdout);
    std::fflush(stderr);
    for (int target : targets) {
        int original = fcntl(target, F_DUPFD_CLOEXEC, 3);
        if (original < 0 || dup2(writer, target) < 0) {
            if (original >= 0)
                close(original);
            continue;
        }
        saved_.push_back({target, original});
    }
    if (saved_.empty()) {
        close(writer);
        close(reader);
        return false;
    }
    reader_ = reader;
    writer_ = writer;
    buffer_.resize(kChunk);
    if (saved(1) >= 0 && line_buffered(stdout))
        std::setvbuf(stdout, nullptr, _IONBF, 0);
#ifdef __linux__
    // Linux takes a terminal's write lock for the whole of a write, waiting included, and a
    // non-blocking write of nothing fails at once while another holds it.
    if (holding_allowed)
        probe_ = keep_above_standard(open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK));
#endif
    return true;
}

void OutputCapture::allow_holding(bool allowed) { holding_allowed = allowed; }

bool OutputCapture::write_under_way() const {
    for (;;) {
        ssize_t n = ::write(probe_, "", 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n != 0;
    }
}

bool OutputCapture::hold() {
    if (held_ || !can_hold())
        return held_;
    if (tcflow(writer_, TCOOFF) != 0)
        return false;
    // A write that began before the stop may still complete; one that begins after it waits.
    if (write_under_way()) {
        tcflow(writer_, TCOON);
        return false;
    }
    held_ = true;
    return true;
}

void OutputCapture::release() {
    if (!held_)
        return;
    tcflow(writer_, TCOON);
    held_ = false;
}

int OutputCapture::saved(int target) const {
    for (const Saved &s : saved_)
        if (s.target == target)
            return s.original;
    return -1;
}

long OutputCapture::read_some() {
    for (;;) {
        ssize_t n = ::read(reader_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR)
            continue;
        return static_cast<long>(n);
    }
}

void OutputCapture::set_size(const winsize &size) {
    if (writer_ >= 0)
        ioctl(writer_, TIOCSWINSZ, &size);
}

void OutputCapture::stop() {
    if (!active())
        return;
    release();
    if (probe_ >= 0)
        close(probe_);
    probe_ = -1;
    for (const Saved &s : saved_) {
        dup2(s.original, s.target);
        close(s.original);
    }
    saved_.clear();
    close(writer_);
    close(reader_);
    writer_ = reader_ = -1;
}

} // namespace wincon

#include "output_capture.h"

#include "pseudo_terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace wincon {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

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
    return true;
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

/*
 * Makes both pipe ends non-blocking, so notify() does not stall its caller and drain() stops once
 * the pipe is empty.
 */
#include "wake_pipe.h"

#include "pseudo_terminal.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace wincon {

WakePipe::WakePipe() {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = errno;
        return;
    }
    for (int &fd : fds) {
        fd = keep_above_standard(fd);
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        else
            error_ = errno;
    }
    // Both ends or neither: a lone survivor is closed and the members stay -1, so valid() is
    // false.
    if (fds[0] < 0 || fds[1] < 0) {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
        return;
    }
    reader_ = fds[0];
    writer_ = fds[1];
}

WakePipe::~WakePipe() {
    if (reader_ >= 0) {
        close(reader_);
        close(writer_);
    }
}

void WakePipe::notify() const {
    char b = 1;
    // A full pipe refuses the byte, but its unread ones already end the poll.
    [[maybe_unused]] ssize_t w = ::write(writer_, &b, 1);
}

void WakePipe::drain() const {
    char b[64];
    while (::read(reader_, b, sizeof b) > 0) {
    }
}

} // namespace wincon

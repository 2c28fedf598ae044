// A whole buffer written to a descriptor with write and poll alone: no allocation, no lock,
// so that a signal handler may write with it too (the hand-back) as well as the host's threads.
#ifndef CONIO_CONSOLE_WRITE_ALL_H
#define CONIO_CONSOLE_WRITE_ALL_H

#include <cerrno>
#include <cstddef>

#include <poll.h>
#include <unistd.h>

namespace wincon {

// Writes all `n` bytes at `p`: an interrupted write is tried again, and on a descriptor that
// does not block it waits until the terminal is ready. False once the descriptor takes no more.
inline bool write_all(int fd, const char *p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, -1);
            continue;
        }
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace wincon

#endif

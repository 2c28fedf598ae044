/*
 * Opens a pseudo-terminal pair whose descriptors stay clear of 0, 1 and 2.
 */
#include "pseudo_terminal.h"

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace wincon {

// Takes over fd: the original is closed even when duplicating fails, and the caller then gets -1.
int keep_above_standard(int fd) {
    if (fd < 0)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

bool open_pseudo_terminal(PseudoTerminal &pair) {
    int master = keep_above_standard(posix_openpt(O_RDWR | O_NOCTTY));
    if (master < 0)
        return false;
    const char *name = nullptr;
    int slave = -1;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || !(name = ptsname(master)) ||
        (slave = keep_above_standard(open(name, O_RDWR | O_NOCTTY))) < 0) {
        close(master);
        return false;
    }
    // A read of the master with nothing waiting then fails at once instead of blocking.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    pair = {master, slave, name};
    return true;
}

} // namespace wincon

// A pseudo-terminal pair of the host's own, as the captures of the standard streams use it:
// both ends above the standard descriptors and closed on exec, neither the controlling
// terminal of anything, the master end non-blocking.
#ifndef CONIO_CONSOLE_PSEUDO_TERMINAL_H
#define CONIO_CONSOLE_PSEUDO_TERMINAL_H

#include <string>

namespace wincon {

struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    std::string name; // the slave's device path
};

// `fd` moved to the lowest free descriptor above the standard ones, closed on exec (-1 stays).
int keep_above_standard(int fd);

// Opens a pair; false (nothing left open) when the system has none to give.
bool open_pseudo_terminal(PseudoTerminal &pair);

} // namespace wincon

#endif

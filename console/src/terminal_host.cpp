// The terminal host: the console of the process's own terminal. For now it gives the console
// the terminal's size and takes the standard streams that are a terminal as the console's;
// nothing is drawn and no key is read yet.
#include "console_registry.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace wincon {

namespace {

class TerminalHost : public ConsoleHost {
public:
    bool input_is_console() const override { return isatty(0) == 1; }
    bool output_is_console(int fd) const override { return isatty(fd) == 1; }
    DWORD wait_for_input(Console &, std::unique_lock<std::mutex> &, DWORD) override {
        return WAIT_FAILED;
    }
};

} // namespace

std::unique_ptr<Console> make_terminal_console() {
    int fd = -1;
    for (int candidate : {1, 2, 0})
        if (isatty(candidate)) {
            fd = candidate;
            break;
        }
    if (fd < 0)
        return nullptr;
    int width = 80, height = 25;
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        width = ws.ws_col;
        height = ws.ws_row;
    }
    auto console = std::make_unique<Console>(width, height, 7);
    console->host = std::make_unique<TerminalHost>();
    return console;
}

} // namespace wincon

// Standard input while it is the console. A pseudo-terminal of the host's own takes the place
// of descriptor 0, so that for the program and its children standard input still is a terminal,
// while the keys stay in the console's input queue until a reader takes them: the library with
// its key reads, or a read of standard input, which the host sees waiting (read_waiters.h) and
// serves from the queue in the console's input mode, as ReadFile on a console does.
//
// In line mode the console's line editor takes the keys (echo into the screen buffer) and the
// finished line goes into the pseudo-terminal in its canonical mode, every control character
// quoted, ending with a line feed as the C library expects; Ctrl+Z, the end of file of a
// console line, becomes the pseudo-terminal's end of file. In raw mode the characters of the
// key-downs go in as they are, Enter as CR, no more than the waiting read asks for. More is
// given only once the pseudo-terminal has nothing unread, so no key waits there that a later
// reader (the library) should have had. A reader that makes the pseudo-terminal raw itself
// gets characters as they come, whatever the console's mode.
//
// Not covered: readers that read_waiters.h cannot see, and /dev/tty opened anew, which is the
// real terminal.
//
// Only where read waiters can be seen (Linux); elsewhere standard input stays as it was.
#ifndef CONIO_CONSOLE_INPUT_CAPTURE_H
#define CONIO_CONSOLE_INPUT_CAPTURE_H

#include <cstddef>
#include <functional>
#include <string>

#include <sys/ioctl.h>
#include <sys/types.h>

namespace wincon {

class Console;

class InputCapture {
public:
    InputCapture() = default;
    InputCapture(const InputCapture &) = delete;
    InputCapture &operator=(const InputCapture &) = delete;
    ~InputCapture();

    // Puts the pseudo-terminal on descriptor 0, remembering what was there. Returns false,
    // changing nothing, where no reader could be seen or no pseudo-terminal can be had.
    bool start(const winsize &size);
    bool active() const { return master_ >= 0; }
    // What descriptor 0 was before the capture (for the hand-back to put back), or -1.
    int saved() const { return saved_; }
    // Where what is written to standard input itself arrives, to poll.
    int written() const { return master_; }

    // Whether the console has anything a reader of standard input could be given: a
    // character queued (key-ups and modifier keys alone, which a key read leaves behind, wake
    // no reader), or the rest of a line.
    static bool has_input(const Console &console);
    // Gives a read of standard input that waits now what it asks for, from the console's
    // input in its mode, once `reader_found` has run (what the reader wrote before it began
    // belongs on the screen before the echo). Returns whether it took anything from the
    // console.
    bool serve(Console &console, const std::function<void()> &reader_found);
    // Writes into the console what the program or a child wrote to standard input.
    void take_in_written(Console &console);

    void set_size(const winsize &size);
    // Puts descriptor 0 back as it was and closes the pseudo-terminal.
    void stop();

private:
    void set_line_mode(bool line);
    void give(const std::string &bytes);
    void give_line(const std::string &line);

    int master_ = -1;
    int slave_ = -1; // kept open: for the unread count and the modes, and so the master never hangs up
    int saved_ = -1;
    dev_t device_ = 0;
    bool applied_line_ = true; // the console's mode last given to the pseudo-terminal
};

} // namespace wincon

#endif

// Standard output and standard error while they are the console. A pseudo-terminal of the
// host's own takes the place of each captured descriptor, so that for the program and its
// children they still are a terminal (isatty, line buffering, the window size) while nothing
// written there reaches the real terminal: the host reads it back here and writes it into the
// console's model. Standard output becomes unbuffered, as the Windows C runtime keeps it on a
// console, so that what a program prints is written at once.
//
// Order: a write to the pseudo-terminal reaches this side through deferred kernel work, but a
// read that finds nothing first waits for that work, so a read after a write has returned sees
// the write's bytes. Taking in before every console call therefore puts all earlier output
// before the call. Where the system allows (Linux), the output flow can instead be held:
// while it is stopped no write can complete (writers wait), so the calls in between need no
// read at all.
#ifndef CONIO_CONSOLE_OUTPUT_CAPTURE_H
#define CONIO_CONSOLE_OUTPUT_CAPTURE_H

#include <cstddef>
#include <vector>

#include <sys/ioctl.h>
#include <termios.h>

namespace wincon {

class OutputCapture {
public:
    OutputCapture() = default;
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;
    ~OutputCapture();

    // Puts the pseudo-terminal on each of `targets`, remembering what they were. `modes` (may
    // be null) are the real terminal's, given to the pseudo-terminal without output
    // processing, so that bytes arrive as written. Returns false, changing nothing, when no
    // pseudo-terminal can be had.
    bool start(const std::vector<int> &targets, const termios *modes, const winsize &size);
    bool active() const { return reader_ >= 0; }
    // The descriptor to poll for captured bytes.
    int reader() const { return reader_; }
    // What a target was before the capture (for the hand-back to put back), or -1.
    int saved(int target) const;

    // Reads what has been written so far without blocking, at most about `limit` bytes, and
    // passes it on in chunks as take(const char *, std::size_t). Returns the bytes taken.
    template <typename Take>
    std::size_t drain(Take take, std::size_t limit) {
        std::size_t total = 0;
        while (total < limit) {
            long n = read_some();
            if (n <= 0)
                break;
            take(buffer_.data(), static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
        }
        return total;
    }

    // Holding the output flow. hold() stops it and returns true only when no write is under
    // way, which could otherwise complete after the take-in that has to follow; else the flow
    // runs on. While held, every writer waits until release().
    bool can_hold() const { return probe_ >= 0; }
    bool held() const { return held_; }
    bool hold();
    void release();
    // Whether a write is under way, which while the flow is held means a writer waits.
    bool write_under_way() const;
    // Switches holding off (for the tests of the way without it); before start().
    static void allow_holding(bool allowed);

    void set_size(const winsize &size);
    // Puts the targets back as they were and closes the pseudo-terminal.
    void stop();

private:
    long read_some();

    int reader_ = -1;
    int writer_ = -1; // kept open so the reader never sees a hang-up
    int probe_ = -1;  // the same terminal, non-blocking: asks whether a write is under way
    bool held_ = false;
    struct Saved {
        int target;
        int original;
    };
    std::vector<Saved> saved_;
    std::vector<char> buffer_;
};

} // namespace wincon

#endif

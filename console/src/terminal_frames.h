// The console's frames on the terminal drawn on: what changed in the visible window since the
// last frame, rendered (renderer.h) and written with one write, a bell after it when asked.
// Drawing stops for good once the terminal takes nothing more, and while it is handed back.
// The features the terminal's replies showed decide synchronized output, the cursor shape and
// bracketed paste, which is on while the console is attached and keys are read.
//
// State: the descriptor (the host's) and whether it still takes output; the renderer, with
// what the terminal shows; the frame's buffer; whether bracketed paste is on. Used with the
// console locked.
#ifndef CONIO_CONSOLE_TERMINAL_FRAMES_H
#define CONIO_CONSOLE_TERMINAL_FRAMES_H

#include "console.h"
#include "key_decoder.h"
#include "renderer.h"
#include "terminal_modes.h"

#include <string>

#include <sys/ioctl.h>

namespace wincon {

class TerminalFrames {
public:
    TerminalFrames(int out_fd, const Renderer::Options &drawing, const winsize &size);

    int fd() const { return out_fd_; }
    // Turns on what the terminal supports and prepares the hand-back's bytes to match;
    // bracketed paste only where `keys_read` there.
    void take_features(const KeyDecoder::Features &features, bool keys_read);
    // After a continue: the terminal was handed back, bracketed paste goes on again.
    void resumed();

    // Whether the console has anything the terminal does not show yet.
    static bool changed(const Console &c) { return c.screen.any_dirty() || c.cursor_changed; }
    // Whether a frame can reach the terminal now: it still takes output and is not handed back.
    bool can_draw() const { return alive_ && !terminal_modes::handed_back(); }
    // Brings the terminal up to date, with a bell after the frame when asked; false when
    // nothing can be drawn (the terminal is gone or handed back).
    bool draw(Console &c, bool with_bell);
    // The whole window again at its size, after a resize or a continue; as draw.
    bool repaint(Console &c);
    // The terminal was handed back behind the renderer's back: what it shows is unknown.
    void handed_back() { renderer_.terminal_handed_back(); }
    // Where the hand-back leaves the cursor: the console's.
    static void note_cursor(const Console &c);

private:
    int out_fd_;
    bool alive_;
    bool paste_ = false;
    Renderer renderer_;
    std::string frame_;
};

} // namespace wincon

#endif

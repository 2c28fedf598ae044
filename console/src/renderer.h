// The renderer: turns the console's visible window into the bytes that bring a terminal from
// what it shows to the same picture. It keeps a copy of what the terminal shows (every cell
// "unknown" at first, since the terminal's contents cannot be read) and sends only cells that
// differ, colour changes only where the attribute changes and the cheapest cursor moves, the
// whole frame as one string for one write.
#ifndef CONIO_CONSOLE_RENDERER_H
#define CONIO_CONSOLE_RENDERER_H

#include "screen_buffer.h"
#include "wincon_api.h"

#include <string>
#include <vector>

namespace wincon {

class Renderer {
public:
    struct Options {
        // Whether the terminal takes UTF-8; otherwise bytes beyond ASCII are drawn as '?'.
        bool utf8 = true;
        // Synchronized output (DEC private mode 2026) around each frame.
        bool synchronized = true;
    };

    Renderer();
    explicit Renderer(const Options &options);

    // A terminal of width x height whose every cell is unknown.
    void resize(int width, int height);
    // Forgets what the terminal shows: the next frame redraws every cell (after a resume, a
    // resize, or output that did not come from us).
    void invalidate();
    // Appends to `out` the frame that shows `window` of `screen` (its top-left at the
    // terminal's top-left) and leaves the terminal's cursor at `cursor` (a buffer position),
    // shown or hidden and shaped as `cursor_info` says. Appends nothing when nothing changed.
    void render(const ScreenBuffer &screen, const SMALL_RECT &window, COORD cursor,
                const CONSOLE_CURSOR_INFO &cursor_info, std::string &out);
    // Appends a bell, to be sent in order with the frames around it.
    void bell(std::string &out);

    // The bytes that hand the terminal back: default colours, a visible cursor of the
    // terminal's default shape, auto-wrap on, the modes the host turned on off again. Safe to
    // prepare once and write from a signal handler.
    static std::string restore_sequence();

private:
    Options options_;
    int width_ = 0;
    int height_ = 0;
    // What the terminal shows; `known_` false where a cell is unknown.
    std::vector<Cell> shown_;
    std::vector<unsigned char> known_;
    // The terminal's cursor and pen as the last frame left them.
    int cursor_x_ = -1;
    int cursor_y_ = -1;
    WORD pen_ = 0xFFFF;
    bool cursor_visible_ = true;
    int cursor_shape_ = -1;
};

} // namespace wincon

#endif

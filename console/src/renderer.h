// The renderer: turns the console's visible window into the bytes that bring a terminal from
// what it shows to the same picture. It keeps a copy of what the terminal shows (every cell
// "unknown" at first, since the terminal's contents cannot be read) and sends only cells that
// differ, colour changes only where the attribute changes and the cheapest cursor moves, the
// whole frame as one string for one write.
#ifndef CONIO_CONSOLE_RENDERER_H
#define CONIO_CONSOLE_RENDERER_H

#include "screen_buffer.h"
#include "wincon_api.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace wincon {

class Renderer {
public:
    struct Options {
        // Whether the terminal takes UTF-8; otherwise bytes beyond ASCII are drawn as '?'.
        bool utf8 = true;
        // Synchronized output (DEC private mode 2026) around each frame.
        bool synchronized = true;
        // The cursor's shape set (DECSCUSR) as the console's cursor size says.
        bool cursor_shape = true;
        // Whether erased cells take the pen's background colour, as on xterm (terminfo's
        // bce), so that blanks on any background may be erased; otherwise they show the
        // default background, and only blanks in the default colours are erased.
        bool erase_in_colour = false;
    };

    // Whether the terminal that TERM names (null: none) erases in the pen's colour.
    static bool erases_in_colour(const char *term);

    Renderer();
    explicit Renderer(const Options &options);

    // A terminal of width x height whose every cell is unknown (before the first call: none).
    // An unknown cell is drawn once an operation has reached its buffer cell (the buffer marks
    // it touched); one never reached keeps what the terminal showed, however often its row
    // changes.
    void resize(int width, int height);
    // Forgets what the terminal shows: the next frame redraws every cell (after a resume, a
    // resize, or output that did not come from us).
    void invalidate();
    // After a hand-back the terminal still shows the cells drawn, but its colours, cursor
    // position, visibility and shape are its own again: the next frame sets them afresh.
    void terminal_handed_back();
    // Appends to `out` the frame that shows `window` of `screen` (its top-left at the
    // terminal's top-left) and leaves the terminal's cursor at `cursor` (a buffer position),
    // shown or hidden and shaped as `cursor_info` says (hidden while it lies outside the
    // window; size 50 and more a block, less an underline). Appends nothing when nothing
    // changed. Only the rows `screen` marks as changed are looked at, unless the window moved
    // or invalidate() asked for all: the caller clears the marks after each frame.
    void render(const ScreenBuffer &screen, const SMALL_RECT &window, COORD cursor,
                const CONSOLE_CURSOR_INFO &cursor_info, std::string &out);
    // Appends a bell, to be sent in order with the frames around it.
    void bell(std::string &out);

    // What the terminal turned out to support, once its replies are in.
    void set_features(bool synchronized, bool cursor_shape);

    // The bytes that hand the terminal back: default colours, a visible cursor, auto-wrap on,
    // and of what `drawing` and `bracketed_paste` say was turned on, the terminal's default
    // cursor shape and the modes off again. Safe to prepare once and write from a signal
    // handler.
    static std::string restore_sequence(const Options &drawing, bool bracketed_paste);
    // The hand-back of a terminal with everything turned on.
    static std::string restore_sequence();

private:
    // How the cursor gets from where it is to a cell, and what that costs in bytes.
    enum class Move { Relative, FromLineStart, Column, Absolute };
    struct MovePlan {
        Move how;
        int length;
    };

    MovePlan plan_move(int x, int y) const;
    void move(int x, int y, MovePlan plan, std::string &out);
    // Brings the cursor to (x, y) of a row whose known cells left of x already show `row`, by
    // a move or by writing the cells in between (known ones only), whichever is shorter.
    void reach(int x, int y, const Cell *row, std::string &out);
    void set_pen(WORD attr, std::string &out);
    void put(int x, int y, const Cell &cell, std::string &out);
    bool erase(int x, int end, int y, bool ends_row, const Cell *row, std::string &out);
    void begin_cells(std::string &out);
    void forget();

    Options options_;
    // The bytes drawn for each code-page byte under options_.
    std::array<std::string_view, 256> glyphs_;
    int width_ = 0;
    int height_ = 0;
    // What the terminal shows, with only the attribute bits it draws; attribute 0xFFFF marks
    // a cell as unknown.
    std::vector<Cell> shown_;
    // The terminal's cursor (-1: unknown) and pen (0xFFFF: unknown) as the last output left
    // them. After a write to the last column the cursor waits to wrap: its column is
    // ambiguous until a carriage return or an absolute move.
    int cursor_x_ = -1;
    int cursor_y_ = -1;
    bool wrap_pending_ = false;
    WORD pen_ = 0xFFFF;
    // Cursor visibility (-1 unknown, 0 hidden, 1 shown) and DECSCUSR shape (-1 unknown).
    int cursor_visible_ = -1;
    int cursor_shape_ = -1;
    // Whether the next frame looks at every row, and the window the last frame showed.
    bool every_row_ = false;
    bool have_window_ = false;
    SMALL_RECT window_{};
};

} // namespace wincon

#endif

// The screen buffer of the emulated console: a grid of cells, each a code-page character byte
// and a 16-bit attribute, stored row by row. Every operation here works in buffer positions and
// clips to the grid exactly as the Windows console does; callers check nothing beforehand.
// Rows that change are marked dirty, so a renderer can look at those rows alone. Cells no
// operation has written, filled or scrolled into yet are "untouched": they read as blanks, but
// a terminal still shows there whatever it showed before, which a renderer leaves alone. A
// byte per cell says which; every operation sets it beside the cells it stores.
#ifndef CONIO_CONSOLE_SCREEN_BUFFER_H
#define CONIO_CONSOLE_SCREEN_BUFFER_H

#include "wincon_api.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace wincon {

struct Cell {
    char ch = ' ';
    WORD attr = 7;
    bool operator==(const Cell &) const = default;
};

class ScreenBuffer {
public:
    ScreenBuffer(int width, int height, WORD attr);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(COORD p) const { return p.X >= 0 && p.Y >= 0 && p.X < width_ && p.Y < height_; }

    const Cell &at(int x, int y) const { return cells_[index(x, y)]; }
    const Cell *row(int y) const { return &cells_[index(0, y)]; }

    // Single-cell writes, the library's hot path.
    void put_char(int x, int y, char ch) {
        const std::size_t i = index(x, y);
        cells_[i].ch = ch;
        touched_[i] = 1;
        mark(y);
    }
    void put_attr(int x, int y, WORD attr) {
        const std::size_t i = index(x, y);
        cells_[i].attr = attr;
        touched_[i] = 1;
        mark(y);
    }
    // Row y's n cells from x (all inside the buffer), each changed with its place in the run.
    template <class Change> void change_row(int x, int y, int n, Change change) {
        Cell *c = &cells_[index(x, y)];
        for (int i = 0; i < n; ++i)
            change(c[i], i);
        mark_cells(x, x + n, y);
    }

    // Runs in reading order from p, on into the following rows, ending at the buffer's end.
    // Each returns the number of cells it touched; p must lie inside the buffer.
    DWORD fill_chars(COORD p, char ch, DWORD n);
    DWORD fill_attrs(COORD p, WORD attr, DWORD n);
    DWORD write_chars(COORD p, const char *text, DWORD n);
    DWORD write_attrs(COORD p, const WORD *attrs, DWORD n);
    DWORD read_chars(COORD p, char *text, DWORD n) const;
    DWORD read_attrs(COORD p, WORD *attrs, DWORD n) const;

    // Moves the cells of `source` so that its top-left lands on (dest_x, dest_y), which may lie
    // outside the buffer; only cells inside `clip` change, and cells of `source` inside `clip`
    // that receive nothing take `fill`. Source and clip must lie inside the buffer.
    void scroll(const SMALL_RECT &source, const SMALL_RECT &clip, int dest_x, int dest_y,
                Cell fill);

    // Scrolls the whole buffer up by one row, the new bottom row in `attr`.
    void scroll_up_one(WORD attr);

    // Changes the size, keeping the cells that still fit at their positions.
    void resize(int width, int height, WORD attr);

    // Dirty rows since the last clear_dirty().
    bool row_dirty(int y) const { return dirty_[static_cast<std::size_t>(y)] != 0; }
    bool any_dirty() const { return any_dirty_; }
    void mark_all_dirty();
    void clear_dirty();

    // Row y's touched marks: nonzero for each cell an operation has reached.
    const unsigned char *touched_row(int y) const { return &touched_[index(0, y)]; }
    bool touched(int x, int y) const { return touched_[index(x, y)] != 0; }

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    // A row already marked is left alone: a run of writes to one row stores nothing more.
    void mark(int y) {
        unsigned char &d = dirty_[static_cast<std::size_t>(y)];
        if (!d) {
            d = 1;
            any_dirty_ = true;
        }
    }
    // Marks the cells x..end-1 of row y touched and the row dirty. A row's known span of
    // touched cells spares a scroll that keeps reaching the same cells a store per cell.
    void mark_cells(int x, int end, int y) {
        Span &known = known_[static_cast<std::size_t>(y)];
        if (x < known.begin || end > known.end) {
            std::memset(&touched_[index(x, y)], 1, static_cast<std::size_t>(end - x));
            // Overlapping or adjacent spans join; otherwise the wider one is kept.
            if (x <= known.end && end >= known.begin)
                known = {std::min(x, known.begin), std::max(end, known.end)};
            else if (end - x > known.end - known.begin)
                known = {x, end};
        }
        mark(y);
    }
    // Marks the run of n cells from p, on into the following rows, the same way.
    void mark_run(COORD p, DWORD n);
    DWORD cells_from(COORD p, DWORD n) const;
    // Every run of cells has one shape: the cells from p on, at most n and no further than the
    // buffer's end, each given with its place in the run; a change marks the run. Return how
    // many cells the run had.
    template <class Change> DWORD change_run(COORD p, DWORD n, Change change);
    template <class Read> DWORD read_run(COORD p, DWORD n, Read read) const;

    int width_;
    int height_;
    std::vector<Cell> cells_;
    std::vector<unsigned char> touched_;
    // Per row, cells begin..end-1 all touched (the cells beyond may be, too).
    struct Span {
        int begin = 0;
        int end = 0;
    };
    std::vector<Span> known_;
    std::vector<unsigned char> dirty_;
    bool any_dirty_ = true;
};

} // namespace wincon

#endif

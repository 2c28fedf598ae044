/*
 * Keeps the console's character grid and carries out its run writes, run reads, scrolls and size
 * changes. The run operations pass a lambda to change_run or read_run, which cut the count at the
 * buffer's end. Run writes and rectangle scrolls then report their cells to mark_cells, which
 * keeps touched marks, known spans and dirty rows in step with the grid; scroll_up_one and resize
 * set that state themselves.
 */
#include "screen_buffer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace wincon {

static_assert(std::is_trivially_copyable_v<Cell>, "scroll moves cells with memmove");

// Both sides are at least 1, so the grid has a cell and mark_run never divides by zero. touched_
// takes its size from cells_, which must therefore stay declared before it.
ScreenBuffer::ScreenBuffer(int width, int height, WORD attr)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Cell{' ', attr}),
      touched_(cells_.size(), 0), known_(static_cast<std::size_t>(height_)),
      dirty_(static_cast<std::size_t>(height_), 1) {}

// Cells from p to the buffer's end, at most n.
DWORD ScreenBuffer::cells_from(COORD p, DWORD n) const {
    // p must lie inside the buffer, or the unsigned subtraction wraps round. In an 80 by 25
    // buffer, p at (78, 24) is index 1998 and leaves 2 cells.
    std::size_t left = cells_.size() - index(p.X, p.Y);
    return static_cast<DWORD>(std::min<std::size_t>(n, left));
}

void ScreenBuffer::mark_run(COORD p, DWORD n) {
    if (n == 0)
        return;
    // With width 80, 5 cells from (78, 0) end at index 82, which is row 1, x 2: row 0 marks 78 to
    // 79 and row 1 marks 0 to 2.
    const std::size_t last = index(p.X, p.Y) + n - 1;
    const int last_row = static_cast<int>(last / static_cast<std::size_t>(width_));
    const int last_x = static_cast<int>(last % static_cast<std::size_t>(width_));
    for (int y = p.Y; y <= last_row; ++y)
        mark_cells(y == p.Y ? p.X : 0, y == last_row ? last_x + 1 : width_, y);
}

template <class Change> DWORD ScreenBuffer::change_run(COORD p, DWORD n, Change change) {
    n = cells_from(p, n);
    Cell *c = &cells_[index(p.X, p.Y)];
    for (DWORD i = 0; i < n; ++i)
        change(c[i], i);
    mark_run(p, n);
    return n;
}

template <class Read> DWORD ScreenBuffer::read_run(COORD p, DWORD n, Read read) const {
    n = cells_from(p, n);
    const Cell *c = &cells_[index(p.X, p.Y)];
    for (DWORD i = 0; i < n; ++i)
        read(c[i], i);
    return n;
}

DWORD ScreenBuffer::fill_chars(COORD p, char ch, DWORD n) {
    return change_run(p, n, [ch](Cell &c, DWORD) { c.ch = ch; });
}

DWORD ScreenBuffer::fill_attrs(COORD p, WORD attr, DWORD n) {
    return change_run(p, n, [attr](Cell &c, DWORD) { c.attr = attr; });
}

DWORD ScreenBuffer::write_chars(COORD p, const char *text, DWORD n) {
    return change_run(p, n, [text](Cell &c, DWORD i) { c.ch = text[i]; });
}

DWORD ScreenBuffer::write_attrs(COORD p, const WORD *attrs, DWORD n) {
    return change_run(p, n, [attrs](Cell &c, DWORD i) { c.attr = attrs[i]; });
}

DWORD ScreenBuffer::read_chars(COORD p, char *text, DWORD n) const {
    return read_run(p, n, [text](const Cell &c, DWORD i) { text[i] = c.ch; });
}

DWORD ScreenBuffer::read_attrs(COORD p, WORD *attrs, DWORD n) const {
    return read_run(p, n, [attrs](const Cell &c, DWORD i) { attrs[i] = c.attr; });
}

namespace {

struct Rect {
    int left, top, right, bottom; // inclusive; empty when right < left or bottom < top
    bool empty() const { return right < left || bottom < top; }
};

Rect intersect(const Rect &a, const Rect &b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

Rect from(const SMALL_RECT &r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

} // namespace

void ScreenBuffer::scroll(const SMALL_RECT &source_rect, const SMALL_RECT &clip_rect, int dest_x,
                          int dest_y, Cell fill) {
    Rect source = from(source_rect);
    Rect clip = from(clip_rect);
    // The cells the move may fill: the source as given, inside the clip.
    Rect fillable = intersect(source, clip);

    // The target has the source's size at dest, cut to the clip; the source is cut alike.
    Rect target{dest_x, dest_y, dest_x + (source.right - source.left),
                dest_y + (source.bottom - source.top)};
    Rect cut = intersect(target, clip);
    if (!cut.empty()) {
        // Source columns 0 to 9 sent to -3, with the clip at 0 to 79, give target -3 to 6 and cut
        // 0 to 6: dx is 3, w is 7, columns 3 to 9 move to 0 to 6, and 7 to 9 take the fill.
        int dx = cut.left - target.left, dy = cut.top - target.top;
        int w = cut.right - cut.left + 1, h = cut.bottom - cut.top + 1;
        // Row by row in place, in the direction that reads every source row before it is
        // overwritten; within a row memmove copes with the overlap.
        auto move_row = [&](int y) {
            std::memmove(&cells_[index(cut.left, cut.top + y)],
                         &cells_[index(source.left + dx, source.top + dy + y)],
                         static_cast<std::size_t>(w) * sizeof(Cell));
            mark_cells(cut.left, cut.right + 1, cut.top + y);
        };
        // Rows 0 to 2 going to 1 to 3 start with row 2; started from the top, row 0 would
        // overwrite row 1 before it was read.
        if (cut.top <= source.top + dy)
            for (int y = 0; y < h; ++y)
                move_row(y);
        else
            for (int y = h - 1; y >= 0; --y)
                move_row(y);
    }
    // Cells of the source inside the clip that received nothing take the fill: whole rows
    // above or below the target, else the parts left and right of it.
    auto fill_run = [&](int y, int from, int to) {
        if (from > to)
            return;
        std::fill(&cells_[index(from, y)], &cells_[index(to, y)] + 1, fill);
        mark_cells(from, to + 1, y);
    };
    for (int y = fillable.top; y <= fillable.bottom; ++y) {
        if (cut.empty() || y < cut.top || y > cut.bottom) {
            fill_run(y, fillable.left, fillable.right);
        } else {
            // min and max keep both parts inside fillable when the target lies wholly to one side;
            // a part that does not exist has from > to and is skipped.
            fill_run(y, fillable.left, std::min(fillable.right, cut.left - 1));
            fill_run(y, std::max(fillable.left, cut.right + 1), fillable.right);
        }
    }
}

void ScreenBuffer::scroll_up_one(WORD attr) {
    // The destination starts before the range read, so a forward copy handles the overlap; with a
    // single row nothing is copied and the fill blanks it.
    std::copy(cells_.begin() + width_, cells_.end(), cells_.begin());
    std::fill(cells_.end() - width_, cells_.end(), Cell{' ', attr});
    // Every cell has received one.
    std::fill(touched_.begin(), touched_.end(), 1);
    std::fill(known_.begin(), known_.end(), Span{0, width_});
    mark_all_dirty();
}

void ScreenBuffer::resize(int width, int height, WORD attr) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const std::size_t size = w * h;
    std::vector<Cell> cells(size, Cell{' ', attr});
    std::vector<unsigned char> touched(size, 0);
    const auto keep = static_cast<std::size_t>(std::min(width, width_));
    for (int y = 0; y < std::min(height, height_); ++y) {
        // The old offset needs the old width_, so the members change only after this loop. Going
        // from width 80 to 100, row 1 moves from index 80 to 100.
        const std::size_t to = static_cast<std::size_t>(y) * w, from = index(0, y);
        std::copy_n(&cells_[from], keep, &cells[to]);
        std::copy_n(&touched_[from], keep, &touched[to]);
    }
    cells_ = std::move(cells);
    touched_ = std::move(touched);
    known_.resize(h);
    for (Span &known : known_) {
        // Cut to width 40, a span 10 to 60 becomes 10 to 40, and 50 to 60 becomes the empty 40 to
        // 40. Left uncut, it would claim untouched cells once the buffer widened again.
        known.end = std::min(known.end, width);
        known.begin = std::min(known.begin, known.end);
    }
    width_ = width;
    height_ = height;
    dirty_.assign(static_cast<std::size_t>(height_), 1);
    any_dirty_ = true;
}

void ScreenBuffer::mark_all_dirty() {
    std::fill(dirty_.begin(), dirty_.end(), 1);
    any_dirty_ = true;
}

void ScreenBuffer::clear_dirty() {
    std::fill(dirty_.begin(), dirty_.end(), 0);
    any_dirty_ = false;
}

} // namespace wincon

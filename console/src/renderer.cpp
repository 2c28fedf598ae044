// The renderer keeps `shown_`, one cell per terminal cell: the code-page byte and the drawn
// attribute bits the terminal shows there, or attribute 0xFFFF where that is unknown. A frame
// walks the visible window row by row, and for every cell that differs brings the cursor there
// (the shortest of the relative, line-start, column and absolute moves, or rewriting the cells
// in between), sets the pen by the shorter of an incremental SGR or a reset plus the new colours,
// and writes the glyph; a run of blanks in the default colours (in any colours, on a terminal
// that erases in the pen's colour) is erased with ECH instead where that is shorter. Cells the buffer has never had reached by an operation are skipped,
// and never written over on the way to others: the terminal keeps its earlier text there.
// It also tracks the terminal's cursor: where it is, whether it waits to
// wrap after the last column, whether it is shown and its shape, so that nothing is sent twice.
// Bare line feeds are sent only after a carriage return, so they mean the same whether or not
// the terminal turns LF into CR LF.
#include "renderer.h"

#include "cp437.h"
#include "decimal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace wincon {

namespace {

// The attribute bits the terminal draws: colours, intensities, reverse video, underscore.
constexpr WORD kDrawnBits = 0x00FF | COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE;
constexpr WORD kUnknown = 0xFFFF;

int digits(int n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

void append_number(std::string &out, int n) {
    char buf[12];
    out.append(buf, put_number(buf, n));
}

// The length of CSI n <final>, with n left out when it is 1 (every move's default).
int csi_length(int n) { return 3 + (n == 1 ? 0 : digits(n)); }

void append_csi(std::string &out, int n, char final_byte) {
    out += "\x1b[";
    if (n != 1)
        append_number(out, n);
    out += final_byte;
}

// DOS keeps blue in bit 0 and red in bit 2, ANSI the other way round.
int ansi_colour(int dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

// Attribute 7 alone, light grey on black, is drawn in the terminal's default colours; every
// other colour pair is drawn with both colours explicit (a black background as SGR 40), so
// that light text on black stays readable on a terminal with a light background.
bool default_colours(WORD attr) { return (attr & 0xFF) == 0x07; }

// SGR code of the attribute's foreground.
int foreground_code(WORD attr) {
    if (default_colours(attr))
        return 39;
    int c = attr & 0x0F;
    return (c & 0x08 ? 90 : 30) + ansi_colour(c);
}

// SGR code of the attribute's background.
int background_code(WORD attr) {
    if (default_colours(attr))
        return 49;
    int c = (attr >> 4) & 0x0F;
    return (c & 0x08 ? 100 : 40) + ansi_colour(c);
}

// Writes into `buf` the SGR that turns pen `from` (kUnknown: anything) into `to`, the shorter
// of the changes alone and a reset followed by what `to` needs; returns its length (0 when
// nothing changes). 32 bytes are always enough.
int sgr(WORD from, WORD to, char *buf) {
    if (from == to)
        return 0;
    int reset[5];
    int n_reset = 0;
    reset[n_reset++] = 0;
    if (to & COMMON_LVB_UNDERSCORE)
        reset[n_reset++] = 4;
    if (to & COMMON_LVB_REVERSE_VIDEO)
        reset[n_reset++] = 7;
    int fg = foreground_code(to), bg = background_code(to);
    if (fg != 39)
        reset[n_reset++] = fg;
    if (bg != 49)
        reset[n_reset++] = bg;

    const int *params = reset;
    int n = n_reset;
    int change[4];
    if (from != kUnknown) {
        int n_change = 0;
        WORD flipped = from ^ to;
        if (flipped & COMMON_LVB_UNDERSCORE)
            change[n_change++] = to & COMMON_LVB_UNDERSCORE ? 4 : 24;
        if (flipped & COMMON_LVB_REVERSE_VIDEO)
            change[n_change++] = to & COMMON_LVB_REVERSE_VIDEO ? 7 : 27;
        if (foreground_code(from) != fg)
            change[n_change++] = fg;
        if (background_code(from) != bg)
            change[n_change++] = bg;
        auto length = [](const int *p, int count) {
            int len = count - 1;
            for (int i = 0; i < count; ++i)
                len += digits(p[i]);
            return len;
        };
        // A lone reset is written CSI m.
        int reset_length = n_reset == 1 ? 0 : length(reset, n_reset);
        if (n_change > 0 && length(change, n_change) <= reset_length) {
            params = change;
            n = n_change;
        }
    }
    char *p = buf;
    *p++ = '\x1b';
    *p++ = '[';
    if (!(params == reset && n == 1)) {
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                *p++ = ';';
            p = put_number(p, params[i]);
        }
    }
    *p++ = 'm';
    return static_cast<int>(p - buf);
}

int sgr_length(WORD from, WORD to) {
    char buf[32];
    return sgr(from, to, buf);
}

// Whether an erase can draw the cell: a space without underscore or reverse video, in the
// default colours unless the terminal erases in the pen's colour.
bool erasable(const Cell &cell, bool in_colour) {
    constexpr WORD kLooks = COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE;
    return cell.ch == ' ' && (in_colour ? (cell.attr & kLooks) == 0 : (cell.attr & kDrawnBits) == 0x07);
}

} // namespace

Renderer::Renderer() : Renderer(Options{}) {}

bool Renderer::erases_in_colour(const char *term) {
    if (!term)
        return false;
    for (const char *name :
         {"xterm", "xterm-256color", "rxvt", "rxvt-unicode", "rxvt-unicode-256color", "linux"})
        if (std::strcmp(term, name) == 0)
            return true;
    return false;
}

Renderer::Renderer(const Options &options) : options_(options) {
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        char32_t c = cp437::glyph(byte);
        // Without UTF-8 only glyphs that are printable ASCII can be drawn (0x00 is a space).
        bool drawable = options_.utf8 || (c >= 0x20 && c < 0x7F);
        glyphs_[byte] = drawable ? cp437::utf8(byte) : std::string_view("?");
    }
}

void Renderer::resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    shown_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                  Cell{' ', kUnknown});
    forget();
}

void Renderer::invalidate() {
    forget();
    every_row_ = true;
}

void Renderer::forget() {
    std::fill(shown_.begin(), shown_.end(), Cell{' ', kUnknown});
    terminal_handed_back();
}

void Renderer::terminal_handed_back() {
    cursor_x_ = cursor_y_ = -1;
    wrap_pending_ = false;
    pen_ = kUnknown;
    cursor_visible_ = -1;
    cursor_shape_ = -1;
}

// The shortest way from the tracked cursor to (x, y). While a wrap is pending only moves that
// set the column outright are safe: terminals disagree on where a relative move starts from.
Renderer::MovePlan Renderer::plan_move(int x, int y) const {
    int absolute = x == 0 ? (y == 0 ? 3 : 3 + digits(y + 1)) : 4 + digits(y + 1) + digits(x + 1);
    MovePlan best{Move::Absolute, absolute};
    if (cursor_x_ < 0)
        return best;
    auto consider = [&best](Move how, int length) {
        if (length < best.length)
            best = {how, length};
    };
    int dy = y - cursor_y_;
    int vertical = dy == 0 ? 0 : csi_length(std::abs(dy));
    if (!wrap_pending_) {
        int dx = x - cursor_x_;
        int horizontal = dx == 0 ? 0 : dx > 0 ? csi_length(dx) : std::min(csi_length(-dx), -dx);
        consider(Move::Relative, vertical + horizontal);
    }
    int down_after_cr = dy > 0 ? std::min(dy, csi_length(dy)) : vertical;
    consider(Move::FromLineStart, 1 + down_after_cr + (x > 0 ? csi_length(x) : 0));
    consider(Move::Column, csi_length(x + 1) + vertical);
    return best;
}

void Renderer::move(int x, int y, MovePlan plan, std::string &out) {
    int dy = y - cursor_y_;
    auto vertical = [&out](int d) {
        if (d > 0)
            append_csi(out, d, 'B');
        else if (d < 0)
            append_csi(out, -d, 'A');
    };
    switch (plan.how) {
    case Move::Relative: {
        vertical(dy);
        int dx = x - cursor_x_;
        if (dx > 0)
            append_csi(out, dx, 'C');
        else if (dx < 0 && -dx <= csi_length(-dx))
            out.append(static_cast<std::size_t>(-dx), '\b');
        else if (dx < 0)
            append_csi(out, -dx, 'D');
        break;
    }
    case Move::FromLineStart:
        out += '\r';
        if (dy > 0 && dy <= csi_length(dy))
            out.append(static_cast<std::size_t>(dy), '\n');
        else
            vertical(dy);
        if (x > 0)
            append_csi(out, x, 'C');
        break;
    case Move::Column:
        append_csi(out, x + 1, 'G');
        vertical(dy);
        break;
    case Move::Absolute:
        out += "\x1b[";
        if (x > 0 || y > 0)
            append_number(out, y + 1);
        if (x > 0) {
            out += ';';
            append_number(out, x + 1);
        }
        out += 'H';
        break;
    }
    cursor_x_ = x;
    cursor_y_ = y;
    wrap_pending_ = false;
}

void Renderer::reach(int x, int y, const Cell *row, std::string &out) {
    if (cursor_x_ == x && cursor_y_ == y && !wrap_pending_)
        return;
    // Rewriting the cells before x (they show `row` already, where they are known), from the
    // cursor on its row or after a move to the row's start, may be shorter than moving to x.
    // The SGR that the cell at x needs counts on every side. A cell whose look is unknown
    // holds what the terminal showed before the program drew there: never written over.
    const WORD target = row[x].attr & kDrawnBits;
    const Cell *shown = &shown_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)];
    auto cost_of_writing = [&](int from, int budget) {
        int cost = 0;
        WORD pen = pen_;
        for (int i = from; i < x; ++i) {
            if (shown[i].attr == kUnknown)
                return budget;
            WORD attr = row[i].attr & kDrawnBits;
            cost += sgr_length(pen, attr) +
                    static_cast<int>(glyphs_[static_cast<unsigned char>(row[i].ch)].size());
            pen = attr;
            if (cost >= budget)
                return budget;
        }
        return cost + sgr_length(pen, target);
    };
    const MovePlan plan = plan_move(x, y);
    int best = plan.length + sgr_length(pen_, target);
    if (cursor_y_ == y && !wrap_pending_ && cursor_x_ < x &&
        cost_of_writing(cursor_x_, best) < best) {
        for (int i = cursor_x_; i < x; ++i)
            put(i, y, row[i], out);
        return;
    }
    if (x > 0) {
        const MovePlan to_start = plan_move(0, y);
        if (to_start.length < best &&
            to_start.length + cost_of_writing(0, best - to_start.length) < best) {
            move(0, y, to_start, out);
            for (int i = 0; i < x; ++i)
                put(i, y, row[i], out);
            return;
        }
    }
    move(x, y, plan, out);
}

void Renderer::set_pen(WORD attr, std::string &out) {
    char buf[32];
    out.append(buf, static_cast<std::size_t>(sgr(pen_, attr, buf)));
    pen_ = attr;
}

// Writes one cell at the cursor, which stands at (x, y).
void Renderer::put(int x, int y, const Cell &cell, std::string &out) {
    WORD attr = cell.attr & kDrawnBits;
    set_pen(attr, out);
    std::string_view glyph = glyphs_[static_cast<unsigned char>(cell.ch)];
    bool last_column = x == width_ - 1;
    if (last_column && y == height_ - 1) {
        // Auto-wrap off, so that no terminal scrolls for the bottom-right cell.
        out += "\x1b[?7l";
        out += glyph;
        out += "\x1b[?7h";
    } else {
        out += glyph;
    }
    shown_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x)] = Cell{cell.ch, attr};
    cursor_x_ = last_column ? x : x + 1;
    wrap_pending_ = last_column;
}

// Cells x..end-1 of row y, all erasable in one attribute, erased with one ECH
// where that is shorter than writing them, counting a move over them afterwards unless the
// run ends the row; returns whether it did.
bool Renderer::erase(int x, int end, int y, bool ends_row, const Cell *row, std::string &out) {
    const int n = end - x;
    const int cost = csi_length(n);
    if ((ends_row ? cost : 2 * cost) >= n)
        return false;
    reach(x, y, row, out);
    // The erased cells take the pen's background (the default one on terminals that do not
    // erase in colour, where only blanks in the default colours come here). Their foreground
    // does not show: the pen keeps its own where that changes less, unless the mix would be
    // attribute 7, which means the default colours.
    const WORD attr = row[x].attr & kDrawnBits;
    const WORD mixed = static_cast<WORD>((pen_ & 0x0F) | (attr & 0xF0));
    const bool keep_foreground = options_.erase_in_colour && attr != 0x07 && pen_ != kUnknown &&
                                 (pen_ & ~WORD{0xFF}) == 0 && mixed != 0x07;
    set_pen(keep_foreground ? mixed : attr, out);
    append_csi(out, n, 'X');
    Cell *shown = &shown_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)];
    std::fill(shown + x, shown + end, Cell{' ', attr});
    return true;
}

void Renderer::begin_cells(std::string &out) {
    if (options_.synchronized)
        out += "\x1b[?2026h";
    if (cursor_visible_ != 0) {
        out += "\x1b[?25l";
        cursor_visible_ = 0;
    }
}

void Renderer::render(const ScreenBuffer &screen, const SMALL_RECT &window, COORD cursor,
                      const CONSOLE_CURSOR_INFO &cursor_info, std::string &out) {
    const int left = window.Left;
    const int top = window.Top;
    // The terminal cells that show a buffer cell: columns 0..cols-1 of rows 0..rows-1. A console
    // keeps its window inside the buffer; one that is not shows nothing.
    const bool inside = left >= 0 && top >= 0;
    const int cols = inside ? std::min({width_, window.Right - left + 1, screen.width() - left}) : 0;
    const int rows = inside ? std::min({height_, window.Bottom - top + 1, screen.height() - top}) : 0;

    // Rows the buffer has not marked since the last frame still show what that frame drew,
    // or, never written since the terminal was attached, whatever the terminal showed then.
    const bool every_row = every_row_ || (have_window_ && (window.Left != window_.Left ||
                                                           window.Top != window_.Top ||
                                                           window.Right != window_.Right ||
                                                           window.Bottom != window_.Bottom));
    every_row_ = false;
    have_window_ = true;
    window_ = window;

    bool drawing = false;
    for (int y = 0; y < rows; ++y) {
        if (!every_row && !screen.row_dirty(top + y))
            continue;
        const Cell *row = screen.row(top + y) + left;
        const Cell *shown = &shown_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)];
        // Cells no operation has reached keep what the terminal showed before: the row is
        // drawn run by run of reached cells (most rows are one run), and no run of erased
        // blanks reaches beyond its own.
        const unsigned char *touched = screen.touched_row(top + y) + left;
        for (int x = 0;;) {
            while (x < cols && !touched[x])
                ++x;
            if (x >= cols)
                break;
            const void *gap = std::memchr(touched + x, 0, static_cast<std::size_t>(cols - x));
            const int run_end =
                gap ? static_cast<int>(static_cast<const unsigned char *>(gap) - touched) : cols;
            for (; x < run_end; ++x) {
                const Cell &cell = row[x];
                if (cell.ch == shown[x].ch && (cell.attr & kDrawnBits) == shown[x].attr)
                    continue;
                if (!drawing) {
                    begin_cells(out);
                    drawing = true;
                }
                if (erasable(cell, options_.erase_in_colour)) {
                    const WORD attr = cell.attr & kDrawnBits;
                    int end = x + 1;
                    while (end < run_end && erasable(row[end], options_.erase_in_colour) &&
                           (row[end].attr & kDrawnBits) == attr)
                        ++end;
                    if (erase(x, end, y, end == cols, row, out)) {
                        x = end - 1;
                        continue;
                    }
                }
                reach(x, y, row, out);
                put(x, y, cell, out);
            }
        }
    }

    const int cx = cursor.X - left;
    const int cy = cursor.Y - top;
    const bool show = cursor_info.bVisible && cx >= 0 && cx < cols && cy >= 0 && cy < rows;
    if (show) {
        // A cursor waiting to wrap is placed anew: terminals disagree on where it stands.
        if (cx != cursor_x_ || cy != cursor_y_ || wrap_pending_)
            move(cx, cy, plan_move(cx, cy), out);
        const int shape = cursor_info.dwSize >= 50 ? 2 : 4;
        if (options_.cursor_shape && shape != cursor_shape_) {
            out += "\x1b[";
            append_number(out, shape);
            out += " q";
            cursor_shape_ = shape;
        }
        if (cursor_visible_ != 1) {
            out += "\x1b[?25h";
            cursor_visible_ = 1;
        }
    } else if (cursor_visible_ != 0) {
        out += "\x1b[?25l";
        cursor_visible_ = 0;
    }
    if (drawing && options_.synchronized)
        out += "\x1b[?2026l";
}

void Renderer::bell(std::string &out) { out += '\a'; }

void Renderer::set_features(bool synchronized, bool cursor_shape) {
    options_.synchronized = synchronized;
    options_.cursor_shape = cursor_shape;
}

std::string Renderer::restore_sequence() { return restore_sequence(Options{}, true); }

std::string Renderer::restore_sequence(const Options &drawing, bool bracketed_paste) {
    std::string bytes = "\x18"       // CAN: ends any sequence cut off half-way
                        "\x1b[0m"    // default colours
                        "\x1b[?25h"; // cursor shown
    if (drawing.cursor_shape)
        bytes += "\x1b[0 q"; // the terminal's default cursor shape
    bytes += "\x1b[?7h";     // auto-wrap on
    if (drawing.synchronized)
        bytes += "\x1b[?2026l";
    if (bracketed_paste)
        bytes += "\x1b[?2004l";
    return bytes;
}

} // namespace wincon

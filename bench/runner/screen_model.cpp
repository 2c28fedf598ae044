/*
 * Turns the byte stream of a terminal program into a grid of cells that can be compared. feed runs
 * a state machine byte by byte, with its state in members, so a sequence or a UTF-8 character may
 * be split between calls. Characters go to print, controls to control, and finished sequences to
 * escape_final or csi_final, which move the cursor, edit the active screen or append answers to
 * the reply string. Both screens share one cursor, pen, scrolling region and pending wrap.
 * same_picture compares screens through canonical, so different sequences that lead to the same
 * look count as equal.
 */
#include "screen_model.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// The lead byte tells the length and each later byte carries six bits: U+00E9 becomes 0xC3 (0xC0 |
// 3) and 0xA9 (0x80 | 0x29).
void append_utf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Text for a mismatch report. It expects a canonical cell, whose reverse flag is already folded
// into the colours, so that flag is not printed.
std::string describe(const Cell &c) {
    std::string s = "'";
    append_utf8(s, c.ch);
    char buf[64];
    std::snprintf(buf, sizeof buf, "' fg %d bg %d%s%s", c.fg, c.bg, c.bold ? " bold" : "",
                  c.underline ? " underline" : "");
    return s + buf;
}

} // namespace

Cell canonical(const Cell &cell) {
    Cell c = cell;
    // Defaults must become real colours before the swap: a reversed default cell turns into 7 on 0
    // and then 0 on 7. Swapped first, two values of -1 would trade places unnoticed and the
    // reversal would be lost.
    if (c.fg < 0)
        c.fg = 7;
    if (c.bg < 0)
        c.bg = 0;
    if (c.reverse)
        std::swap(c.fg, c.bg);
    c.reverse = false;
    // A blank shows only its background, so its foreground and bold are levelled, and a no-break
    // space counts as a space. An underlined blank is left alone because its line is drawn in the
    // foreground colour.
    if ((c.ch == U' ' || c.ch == 0xA0) && !c.underline) {
        c.ch = U' ';
        c.fg = 0;
        c.bold = false;
    }
    return c;
}

// Cells are stored row by row and start as spaces in the default colours.
Screen::Screen(int width, int height)
    : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height)) {}

std::string Screen::row_text(int y) const {
    std::string s;
    for (int x = 0; x < width_; ++x)
        append_utf8(s, at(x, y).ch);
    return s;
}

void Screen::clear(const Cell &blank) { std::fill(cells_.begin(), cells_.end(), blank); }

bool Screen::same_picture(const Screen &other, std::string *where) const {
    // The sizes must match before any cell is read, since the loops index both screens with this
    // one's bounds.
    if (width_ != other.width_ || height_ != other.height_) {
        if (where)
            *where = "different sizes";
        return false;
    }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Cell a = canonical(at(x, y)), b = canonical(other.at(x, y));
            if (!(a == b)) {
                if (where) {
                    char buf[48];
                    // Positions are reported from 1, as cursor sequences count them, while the
                    // loops count from 0.
                    std::snprintf(buf, sizeof buf, "row %d column %d: ", y + 1, x + 1);
                    *where = buf + describe(a) + " against " + describe(b);
                }
                return false;
            }
        }
    return true;
}

ScreenModel::ScreenModel(int width, int height)
    : width_(width), height_(height), main_(width, height), alternate_(width, height),
      alternate_left_(width, height), bottom_(height - 1) {}

// After the alternate screen has been left, the snapshot wins even if the program goes on writing
// to the main screen. Switching the alternate screen on again makes the live one the answer.
const Screen &ScreenModel::last_drawn() const {
    if (!alternate_on_ && used_alternate_ && alternate_left_valid_)
        return alternate_left_;
    return screen();
}

// Erased and scrolled-in cells take the pen's colours but not its bold, underline or reverse. With
// background 4 set, an erase therefore leaves cells of background 4.
Cell ScreenModel::blank() const {
    Cell b;
    b.fg = pen_.fg;
    b.bg = pen_.bg;
    return b;
}

// An omitted parameter is stored as -1, so in CSI ;5H the row falls back to 1 and the column is 5.
// An explicit 0 is returned as 0, and callers that count from 1 raise it themselves.
int ScreenModel::param(std::size_t i, int fallback) const {
    if (i >= params_.size() || params_[i] < 0)
        return fallback;
    return params_[i];
}

// Used after absolute moves and restores: the cursor has a new place, so a wrap still pending from
// the old one must not happen.
void ScreenModel::clamp_cursor() {
    x_ = std::clamp(x_, 0, width_ - 1);
    y_ = std::clamp(y_, 0, height_ - 1);
    wrap_pending_ = false;
}

void ScreenModel::feed(const char *bytes, std::size_t length, std::string &replies) {
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // CAN and SUB end any sequence; ESC starts a new one (also inside a string, where it
        // may be the first half of the string terminator).
        if (c == 0x18 || c == 0x1A) {
            state_ = State::ground;
            continue;
        }
        switch (state_) {
        case State::ground:
            if (c >= 0x80) {
                // Each continuation byte adds six bits, and the character is printed when none is
                // left to come. E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
                if (utf8_left_ > 0 && (c & 0xC0) == 0x80) {
                    utf8_code_ = (utf8_code_ << 6) | (c & 0x3F);
                    if (--utf8_left_ == 0)
                        print(utf8_code_);
                } else if ((c & 0xE0) == 0xC0) {
                    utf8_code_ = c & 0x1F;
                    utf8_left_ = 1;
                } else if ((c & 0xF0) == 0xE0) {
                    utf8_code_ = c & 0x0F;
                    utf8_left_ = 2;
                } else if ((c & 0xF8) == 0xF0) {
                    utf8_code_ = c & 0x07;
                    utf8_left_ = 3;
                } else {
                    // A continuation byte with no lead, or a byte that cannot start a character,
                    // shows as one replacement character.
                    utf8_left_ = 0;
                    print(U'\uFFFD');
                }
            } else {
                // An ASCII byte abandons a half-read character without printing anything for it.
                utf8_left_ = 0;
                if (c == 0x1B)
                    state_ = State::escape;
                else if (c < 0x20)
                    control(c);
                else if (c != 0x7F)
                    print(c);
            }
            break;
        case State::escape:
            // The CSI, OSC and string states all collect into this buffer, so leftovers of an
            // earlier sequence must go first.
            intermediates_.clear();
            if (c == '[') {
                params_.clear();
                param_started_ = false;
                private_ = 0;
                state_ = State::csi;
            } else if (c == ']') {
                intermediates_.clear();
                state_ = State::osc;
            } else if (c == 'P' || c == 'X' || c == '^' || c == '_') {
                // The introducer is kept as the first character, so the end of the string can tell
                // a device control string (P) from the other kinds, and intermediates_[0] exists
                // there.
                intermediates_.assign(1, static_cast<char>(c));
                state_ = State::string;
            } else if (c >= 0x20 && c <= 0x2F) {
                intermediates_.assign(1, static_cast<char>(c));
                state_ = State::escape_intermediate;
            } else if (c == 0x1B) {
                state_ = State::escape;
            } else if (c < 0x20) {
                // A control inside a sequence acts at once and the state stays, so the sequence
                // carries on after it. The CSI state does the same.
                control(c);
            } else {
                state_ = State::ground;
                escape_final(c);
            }
            break;
        case State::escape_intermediate:
            // In ESC ( B the final B has to be swallowed here, or it would be printed as text.
            if (c >= 0x20 && c <= 0x2F)
                intermediates_ += static_cast<char>(c);
            else if (c == 0x1B)
                state_ = State::escape;
            else if (c >= 0x30)
                state_ = State::ground; // character sets, line sizes: nothing to draw
            else
                control(c);
            break;
        case State::csi:
            if (c >= '0' && c <= '9') {
                if (!param_started_) {
                    params_.push_back(0);
                    param_started_ = true;
                }
                int &p = params_.back();
                // The cap keeps the product within int however many digits arrive, and leaves room
                // for later sums with the cursor position.
                p = std::min(p * 10 + (c - '0'), 99999);
            } else if (c == ';' || c == ':') {
                // A separator with no digits before it records an omitted parameter. Colons
                // separate like semicolons, so 38:5:208 and 38;5;208 give the same list.
                if (!param_started_)
                    params_.push_back(-1);
                param_started_ = false;
            } else if (c >= '<' && c <= '?') {
                private_ = static_cast<char>(c);
            } else if (c >= 0x20 && c <= 0x2F) {
                intermediates_ += static_cast<char>(c);
            } else if (c >= 0x40 && c <= 0x7E) {
                state_ = State::ground;
                csi_final(c, replies);
            } else if (c == 0x1B) {
                state_ = State::escape;
            } else if (c < 0x20) {
                control(c);
            }
            break;
        case State::osc:
            if (c == 0x07) {
                state_ = State::ground;
                // A question mark in an operating system command asks for a value, as in OSC 11;?,
                // so it is logged as a query. Titles and settings leave no trace.
                if (intermediates_.find('?') != std::string::npos)
                    other_queries_ += "OSC " + intermediates_ + "\n";
            } else if (c == 0x1B) {
                state_ = State::osc_escape;
            } else if (intermediates_.size() < 64) {
                intermediates_ += static_cast<char>(c);
            }
            break;
        case State::osc_escape:
            if (intermediates_.find('?') != std::string::npos)
                other_queries_ += "OSC " + intermediates_ + "\n";
            state_ = State::ground;
            if (c != '\\') {
                state_ = State::escape;
                // When the ESC was the last byte of the previous call, i is 0 here. The unsigned
                // index wraps round and the loop's increment brings it back to 0.
                --i; // the ESC began something new; look at this byte again from there
            }
            break;
        case State::string:
            // Only ESC leads out of this state, besides CAN and SUB; a BEL is taken as content,
            // unlike in an OSC string.
            if (c == 0x1B)
                state_ = State::string_escape;
            else if (intermediates_.size() < 64)
                intermediates_ += static_cast<char>(c);
            break;
        case State::string_escape:
            // A device control string ending in a request (XTGETTCAP, DECRQSS) is a query.
            if (intermediates_[0] == 'P' && intermediates_.find('q') != std::string::npos)
                other_queries_ += "DCS " + intermediates_.substr(1) + "\n";
            state_ = State::ground;
            if (c != '\\') {
                state_ = State::escape;
                --i;
            }
            break;
        }
    }
}

// The wrap is delayed: on 80 columns the 80th character leaves x_ at 79 with the wrap pending, and
// only the 81st moves to the next row. Filling the bottom right cell therefore does not scroll the
// screen.
void ScreenModel::print(char32_t ch) {
    Screen &s = active();
    if (wrap_pending_ && auto_wrap_) {
        x_ = 0;
        line_feed();
    }
    wrap_pending_ = false;
    if (insert_mode_) {
        // Going from right to left reads each cell before it is overwritten; the row's last cell
        // is lost.
        for (int x = width_ - 1; x > x_; --x)
            s.at(x, y_) = s.at(x - 1, y_);
    }
    Cell &cell = s.at(x_, y_);
    // The pen is a whole cell with a character of its own, so the character has to be set after
    // the copy.
    cell = pen_;
    cell.ch = ch;
    last_printed_ = ch;
    if (x_ == width_ - 1) {
        // Without auto-wrap the cursor stays in the last column and further characters overwrite
        // that cell.
        if (auto_wrap_)
            wrap_pending_ = true;
    } else {
        ++x_;
    }
}

void ScreenModel::control(unsigned char c) {
    switch (c) {
    case 0x08:
        if (x_ > 0)
            --x_;
        wrap_pending_ = false;
        break;
    case 0x09:
        // Tab stops are fixed at every eighth column: from 0 or 7 to 8, from 8 to 16, and on 80
        // columns from 78 to 79. The cells passed over are not changed.
        x_ = std::min(width_ - 1, (x_ / 8 + 1) * 8);
        wrap_pending_ = false;
        break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
        line_feed();
        break;
    case 0x0D:
        x_ = 0;
        wrap_pending_ = false;
        break;
    default:
        break; // BEL, SO, SI and the rest draw nothing
    }
}

// Moves down in the same column. Only the bottom row of the region scrolls; a cursor below the
// region stops at the last row of the screen without scrolling.
void ScreenModel::line_feed() {
    wrap_pending_ = false;
    if (y_ == bottom_)
        scroll_rows(top_, bottom_, 1);
    else if (y_ < height_ - 1)
        ++y_;
}

void ScreenModel::reverse_line_feed() {
    wrap_pending_ = false;
    if (y_ == top_)
        scroll_rows(top_, bottom_, -1);
    else if (y_ > 0)
        --y_;
}

// Also serves line insertion and deletion, with the cursor row as top. Rows outside the range stay
// as they are, and an n of at least the range's height blanks all of it.
void ScreenModel::scroll_rows(int top, int bottom, int n) {
    Screen &s = active();
    int rows = bottom - top + 1;
    if (rows <= 0 || n == 0)
        return;
    Cell b = blank();
    if (n > 0) {
        n = std::min(n, rows);
        // The copy runs towards the source rows, so each row is read before it is overwritten;
        // scrolling down has to run the other way, from the bottom. For rows 2 to 5 and n 1, row 2
        // takes row 3 and row 5 becomes blank.
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < width_; ++x)
                s.at(x, y) = y + n <= bottom ? s.at(x, y + n) : b;
    } else {
        n = std::min(-n, rows);
        for (int y = bottom; y >= top; --y)
            for (int x = 0; x < width_; ++x)
                s.at(x, y) = y - n >= top ? s.at(x, y - n) : b;
    }
}

// The first row is erased from x0, the last up to x1, and those between in full: (70,3) to (9,5)
// on 80 columns clears 70-79, a whole row, then 0-9. Columns are clipped here but rows are not, so
// callers must pass rows on the screen.
void ScreenModel::erase(int x0, int y0, int x1, int y1) {
    Screen &s = active();
    Cell b = blank();
    for (int y = y0; y <= y1; ++y) {
        int from = y == y0 ? x0 : 0, to = y == y1 ? x1 : width_ - 1;
        for (int x = std::max(from, 0); x <= std::min(to, width_ - 1); ++x)
            s.at(x, y) = b;
    }
}

// There is one slot for both screens, and mode 1049 uses it too, so a later save replaces an
// earlier one. Before any save it holds the top left corner and the default pen.
void ScreenModel::save_cursor() { saved_ = {x_, y_, pen_}; }

void ScreenModel::restore_cursor() {
    x_ = saved_.x;
    y_ = saved_.y;
    pen_ = saved_.pen;
    clamp_cursor();
}

void ScreenModel::escape_final(unsigned char c) {
    switch (c) {
    case '7':
        save_cursor();
        break;
    case '8':
        restore_cursor();
        break;
    case 'D':
        line_feed();
        break;
    case 'E':
        x_ = 0;
        line_feed();
        break;
    case 'M':
        reverse_line_feed();
        break;
    case 'c':
        pen_ = Cell{};
        // Cleared with a default cell instead of blank(), so no colour of the old pen is left.
        main_.clear(Cell{});
        alternate_on_ = false;
        x_ = y_ = 0;
        top_ = 0;
        bottom_ = height_ - 1;
        auto_wrap_ = true;
        insert_mode_ = false;
        wrap_pending_ = false;
        break;
    default:
        break; // keypad modes, charsets and the like
    }
}

void ScreenModel::set_mode(bool on) {
    // One sequence may switch several modes, as in CSI ?7;25h, and each is handled in turn.
    for (std::size_t i = 0; i < std::max<std::size_t>(params_.size(), 1); ++i) {
        int mode = param(i, 0);
        if (private_ == 0) {
            if (mode == 4)
                insert_mode_ = on;
            continue;
        }
        switch (mode) {
        case 7:
            auto_wrap_ = on;
            if (!on)
                wrap_pending_ = false;
            break;
        case 25:
            cursor_visible_ = on;
            break;
        case 47:
        case 1047:
        case 1049:
            // Repeating a switch does nothing. Otherwise a second "on" would clear the drawing and
            // replace the saved cursor, and a second "off" would replace the snapshot with a stale
            // screen.
            if (on && !alternate_on_) {
                if (mode == 1049)
                    save_cursor();
                alternate_on_ = true;
                used_alternate_ = true;
                if (mode != 47)
                    alternate_.clear(Cell{});
            } else if (!on && alternate_on_) {
                // The snapshot is what last_drawn returns after a curses program has ended and
                // gone back to the main screen.
                alternate_left_ = alternate_;
                alternate_left_valid_ = true;
                alternate_on_ = false;
                if (mode == 1049)
                    restore_cursor();
            }
            break;
        default:
            break; // cursor keys, paste, synchronized output, mouse: nothing to draw
        }
    }
}

// Parameters apply from left to right and an omitted one counts as 0, so CSI ;1m resets the pen
// and then sets bold. An empty list is a plain reset.
void ScreenModel::sgr() {
    if (params_.empty())
        params_.push_back(0);
    for (std::size_t i = 0; i < params_.size(); ++i) {
        int p = param(i, 0);
        if (p == 0) {
            pen_ = Cell{};
        } else if (p == 1) {
            pen_.bold = true;
        } else if (p == 4) {
            pen_.underline = true;
        } else if (p == 7) {
            pen_.reverse = true;
        } else if (p == 22) {
            pen_.bold = false;
        } else if (p == 24) {
            pen_.underline = false;
        } else if (p == 27) {
            pen_.reverse = false;
        } else if (p >= 30 && p <= 37) {
            pen_.fg = static_cast<std::int16_t>(p - 30);
        } else if (p == 39) {
            pen_.fg = -1;
        } else if (p >= 40 && p <= 47) {
            pen_.bg = static_cast<std::int16_t>(p - 40);
        } else if (p == 49) {
            pen_.bg = -1;
        } else if (p >= 90 && p <= 97) {
            // The bright colours follow the eight basic ones in the palette: 91 gives 9.
            pen_.fg = static_cast<std::int16_t>(p - 90 + 8);
        } else if (p >= 100 && p <= 107) {
            pen_.bg = static_cast<std::int16_t>(p - 100 + 8);
        } else if (p == 38 || p == 48) {
            std::int16_t colour = -1;
            int kind = param(i + 1, 0);
            if (kind == 5) {
                // The index and its selector are skipped after use. In 38;5;208 neither the 5 nor
                // the 208 may be read as an attribute of its own.
                colour = static_cast<std::int16_t>(std::clamp(param(i + 2, 0), 0, 255));
                i += 2;
            } else if (kind == 2) {
                i += 4; // direct colour: not used by the programs measured here
            }
            (p == 38 ? pen_.fg : pen_.bg) = colour;
        }
    }
}

// Private markers and intermediates are sorted out before the main switch, because the same final
// byte means something else with them.
void ScreenModel::csi_final(unsigned char c, std::string &replies) {
    Screen &s = active();
    // As a count or a position from 1, a missing or zero parameter means 1.
    const int n = std::max(param(0, 1), 1);
    if (private_ == '?') {
        if (c == 'h' || c == 'l')
            set_mode(c == 'h');
        else if (c == 'n' || c == 'u' || (c == 'p' && intermediates_ == "$"))
            other_queries_ += std::string("CSI ?") + static_cast<char>(c) + "\n";
        return;
    }
    if (private_ == '>') {
        if (c == 'c') {
            ++attribute_queries_;
            replies += "\x1b[>0;276;0c";
        } else if (c == 'q') {
            other_queries_ += "CSI >q\n";
        }
        return;
    }
    if (private_ != 0)
        return;
    if (!intermediates_.empty()) {
        if (c == 'p' && intermediates_ == "$")
            other_queries_ += "CSI $p\n";
        // Returning here keeps a sequence such as CSI $ r from being taken for the scrolling
        // region.
        return; // cursor style and other settings that draw nothing
    }
    switch (c) {
    case '@': {
        // The count is cut to the cells left in the row: at column 78 of 80, a count of 5 becomes
        // 2. The copy runs from the right so that no cell is overwritten before it is read.
        int k = std::min(n, width_ - x_);
        for (int x = width_ - 1; x >= x_ + k; --x)
            s.at(x, y_) = s.at(x - k, y_);
        erase(x_, y_, x_ + k - 1, y_);
        wrap_pending_ = false;
        break;
    }
    case 'A':
        // A cursor at or below the top margin stops there; one above it can go on to row 0. With
        // top_ at 5, moving up 10 takes row 7 to 5 and row 3 to 0. Moves down treat the bottom
        // margin likewise.
        y_ = std::max(y_ >= top_ ? top_ : 0, y_ - n);
        wrap_pending_ = false;
        break;
    case 'B':
    case 'e':
        y_ = std::min(y_ <= bottom_ ? bottom_ : height_ - 1, y_ + n);
        wrap_pending_ = false;
        break;
    case 'C':
    case 'a':
        x_ = std::min(width_ - 1, x_ + n);
        wrap_pending_ = false;
        break;
    case 'D':
        x_ = std::max(0, x_ - n);
        wrap_pending_ = false;
        break;
    case 'E':
        y_ = std::min(y_ <= bottom_ ? bottom_ : height_ - 1, y_ + n);
        x_ = 0;
        wrap_pending_ = false;
        break;
    case 'F':
        y_ = std::max(y_ >= top_ ? top_ : 0, y_ - n);
        x_ = 0;
        wrap_pending_ = false;
        break;
    case 'G':
    case '`':
        x_ = n - 1;
        clamp_cursor();
        break;
    case 'H':
    case 'f':
        y_ = std::max(param(0, 1), 1) - 1;
        x_ = std::max(param(1, 1), 1) - 1;
        // Positions too large end at the edge, so CSI 999;999H reaches the bottom right corner and
        // a position query then tells the screen size.
        clamp_cursor();
        break;
    case 'd':
        y_ = n - 1;
        clamp_cursor();
        break;
    case 'I':
        for (int k = 0; k < n; ++k)
            x_ = std::min(width_ - 1, (x_ / 8 + 1) * 8);
        wrap_pending_ = false;
        break;
    case 'Z':
        // Goes to the stop before the cursor: from 17 to 16, and from 16 to 8.
        for (int k = 0; k < n && x_ > 0; ++k)
            x_ = (x_ - 1) / 8 * 8;
        wrap_pending_ = false;
        break;
    case 'J':
        switch (param(0, 0)) {
        case 0:
            erase(x_, y_, width_ - 1, height_ - 1);
            break;
        case 1:
            erase(0, 0, x_, y_);
            break;
        case 2:
            erase(0, 0, width_ - 1, height_ - 1);
            break;
        // Other values change no cell; the model keeps no scrollback that could be cleared.
        default:
            break;
        }
        wrap_pending_ = false;
        break;
    case 'K':
        switch (param(0, 0)) {
        case 0:
            erase(x_, y_, width_ - 1, y_);
            break;
        case 1:
            erase(0, y_, x_, y_);
            break;
        case 2:
            erase(0, y_, width_ - 1, y_);
            break;
        default:
            break;
        }
        wrap_pending_ = false;
        break;
    case 'L':
        // Lines move only when the cursor is within the region, and only from its row down to the
        // bottom margin.
        if (y_ >= top_ && y_ <= bottom_)
            scroll_rows(y_, bottom_, -n);
        x_ = 0;
        wrap_pending_ = false;
        break;
    case 'M':
        if (y_ >= top_ && y_ <= bottom_)
            scroll_rows(y_, bottom_, n);
        x_ = 0;
        wrap_pending_ = false;
        break;
    case 'P': {
        int k = std::min(n, width_ - x_);
        // Here the copy runs from the left, since the cells come from the right; the gap opens at
        // the end of the row.
        for (int x = x_; x < width_ - k; ++x)
            s.at(x, y_) = s.at(x + k, y_);
        erase(width_ - k, y_, width_ - 1, y_);
        wrap_pending_ = false;
        break;
    }
    case 'S':
        scroll_rows(top_, bottom_, n);
        break;
    case 'T':
        // With more parameters the same final byte is a mouse tracking request in xterm, not a
        // scroll.
        if (params_.size() <= 1)
            scroll_rows(top_, bottom_, -n);
        break;
    case 'X':
        erase(x_, y_, std::min(width_ - 1, x_ + n - 1), y_);
        wrap_pending_ = false;
        break;
    case 'b':
        // Going through print makes the repeats wrap, scroll and take the current pen as typed
        // characters do.
        for (int k = 0; k < n; ++k)
            print(last_printed_);
        break;
    case 'm':
        sgr();
        break;
    case 'n':
        if (param(0, 0) == 6) {
            ++position_queries_;
            char buf[32];
            // The report counts from 1. While a wrap is pending x_ is still the last column, so an
            // 80-column screen reports 80, not 81.
            std::snprintf(buf, sizeof buf, "\x1b[%d;%dR", y_ + 1, x_ + 1);
            replies += buf;
        } else if (param(0, 0) == 5) {
            replies += "\x1b[0n";
        } else {
            other_queries_ += "CSI n\n";
        }
        break;
    case 'c':
        if (param(0, 0) == 0) {
            ++attribute_queries_;
            replies += "\x1b[?62;22c";
        }
        break;
    case 'r': {
        int top = std::max(param(0, 1), 1) - 1;
        int bottom = std::min(param(1, height_), height_) - 1;
        // The region needs at least two rows; otherwise region and cursor stay as they were. CSI
        // 5;20r gives rows 4 to 19 and sends the cursor to the top left, and CSI r alone restores
        // the whole screen.
        if (top < bottom) {
            top_ = top;
            bottom_ = bottom;
            x_ = y_ = 0;
            wrap_pending_ = false;
        }
        break;
    }
    case 's':
        save_cursor();
        break;
    case 'u':
        restore_cursor();
        break;
    case 'h':
    case 'l':
        set_mode(c == 'h');
        break;
    case 't':
        // These operations ask for a report about the window; others, such as resizing, are
        // ignored.
        if (int op = param(0, 0); op == 11 || op == 13 || op == 14 || op == 18 || op == 19 ||
                                  op == 20 || op == 21)
            other_queries_ += "CSI t\n";
        break;
    default:
        break;
    }
}

} // namespace bench

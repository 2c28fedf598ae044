// A model of the terminal the benchmark programs draw on: an xterm-like screen of cells fed
// with every byte a program writes. It keeps the main and the alternate screen, the cursor
// with its pending wrap, the scrolling region and the pen, and it understands what ncurses and
// the console library send under the xterm family of terminal types (cursor moves, erases,
// insert and delete, scrolling, colours). Queries a terminal answers (cursor position, device
// attributes) are answered through a reply string the caller sends back to the program.
#ifndef CONIO_BENCH_SCREEN_MODEL_H
#define CONIO_BENCH_SCREEN_MODEL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A colour: -1 the terminal's default, 0-255 the indexed palette.
struct Cell {
    char32_t ch = U' ';
    std::int16_t fg = -1;
    std::int16_t bg = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool operator==(const Cell &) const = default;
};

// What the picture looks like, independent of how it was reached: reverse video applied, the
// default colours as white on black, and blanks compared by their background alone.
Cell canonical(const Cell &cell);

class Screen {
public:
    Screen(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const Cell &at(int x, int y) const { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
    Cell &at(int x, int y) { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
    // The text of row y, UTF-8, trailing blanks kept.
    std::string row_text(int y) const;
    void clear(const Cell &blank);

    // Whether the two screens show the same picture (canonical cells); `where` gets the first
    // difference.
    bool same_picture(const Screen &other, std::string *where = nullptr) const;

private:
    int width_;
    int height_;
    std::vector<Cell> cells_;
};

class ScreenModel {
public:
    ScreenModel(int width, int height);

    // Feeds bytes the program wrote; answers to queries are appended to `replies`.
    void feed(const char *bytes, std::size_t length, std::string &replies);

    // The screen in use now (the alternate one while it is switched on).
    const Screen &screen() const { return alternate_on_ ? alternate_ : main_; }
    // What the program last drew: the screen in use, or, when the program drew on the
    // alternate screen and left it (as curses does at its end), that screen as it was left.
    const Screen &last_drawn() const;
    bool used_alternate() const { return used_alternate_; }
    int cursor_x() const { return x_; }
    int cursor_y() const { return y_; }
    bool cursor_visible() const { return cursor_visible_; }

    // Queries seen, by kind.
    unsigned position_queries() const { return position_queries_; }
    unsigned attribute_queries() const { return attribute_queries_; }
    // Queries of other kinds (answered by nothing here), as their text, one per line.
    const std::string &other_queries() const { return other_queries_; }

private:
    enum class State { ground, escape, escape_intermediate, csi, osc, osc_escape, string, string_escape };

    void print(char32_t ch);
    void control(unsigned char c);
    void escape_final(unsigned char c);
    void csi_final(unsigned char c, std::string &replies);
    void sgr();
    void set_mode(bool on);
    void line_feed();
    void reverse_line_feed();
    // Scrolls rows top..bottom (inclusive) up by n (down when n < 0), filling with the blank.
    void scroll_rows(int top, int bottom, int n);
    void erase(int x0, int y0, int x1, int y1); // reading order, inclusive
    Cell blank() const;
    int param(std::size_t i, int fallback) const;
    void clamp_cursor();
    // DECSC / DECRC, and their CSI s / CSI u forms: cursor and pen.
    void save_cursor();
    void restore_cursor();
    Screen &active() { return alternate_on_ ? alternate_ : main_; }

    int width_;
    int height_;
    Screen main_;
    Screen alternate_;
    Screen alternate_left_;
    bool alternate_on_ = false;
    bool used_alternate_ = false;
    bool alternate_left_valid_ = false;

    int x_ = 0;
    int y_ = 0;
    bool wrap_pending_ = false;
    bool auto_wrap_ = true;
    bool insert_mode_ = false;
    bool cursor_visible_ = true;
    int top_ = 0;
    int bottom_;
    Cell pen_;
    struct Saved {
        int x = 0, y = 0;
        Cell pen;
    } saved_;
    char32_t last_printed_ = U' ';

    State state_ = State::ground;
    std::vector<int> params_;
    bool param_started_ = false;
    char private_ = 0;
    std::string intermediates_;
    // UTF-8 decoding of printed text.
    char32_t utf8_code_ = 0;
    int utf8_left_ = 0;

    unsigned position_queries_ = 0;
    unsigned attribute_queries_ = 0;
    std::string other_queries_;
};

} // namespace bench

#endif

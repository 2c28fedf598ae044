/*
 * Turns queued key records into characters, either raw or through a line edited on the console.
 * Both paths draw on take_character, which uses up one typed character or one characterless record
 * per call. The line editor keeps text_ and starts_ the same length, so typing and rubbing out
 * change both together. Once Enter sets done_, take_keys consumes nothing more until take_line or
 * clear resets it.
 */
#include "character_input.h"

#include "console.h"

#include <algorithm>

namespace wincon {

namespace {

constexpr int kTabStop = 8;

// What the echo of `c` shows at column `x`: a printable character itself, a tab as blanks to
// the next tab stop, another control character as ^ and its letter.
std::string echo_of(char c, int x, int width) {
    const auto u = static_cast<unsigned char>(c);
    // The blanks stop at the right edge: at column 10 of 80 a tab gives 6, at column 80 of 82 only
    // 2.
    if (c == '\t')
        return std::string(static_cast<std::size_t>(std::min(kTabStop - x % kTabStop, width - x)),
                           ' ');
    if (u < 0x20)
        return {'^', static_cast<char>(u + '@')};
    return std::string(1, c);
}

} // namespace

unsigned typed_count(const INPUT_RECORD &record) {
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown ||
        record.Event.KeyEvent.uChar.AsciiChar == 0)
        return 0;
    return std::max<unsigned>(record.Event.KeyEvent.wRepeatCount, 1);
}

std::optional<char> take_character(InputQueue &input) {
    // The queue must not be empty. r refers into it, so the character is copied before pop_front
    // removes the record.
    INPUT_RECORD &r = input.front();
    const unsigned n = typed_count(r);
    const char ch = r.Event.KeyEvent.uChar.AsciiChar;
    if (n > 1)
        r.Event.KeyEvent.wRepeatCount = static_cast<WORD>(n - 1);
    else
        input.pop_front();
    if (n == 0)
        return std::nullopt;
    return ch;
}

std::string take_raw_characters(InputQueue &input, std::size_t max) {
    std::string taken;
    while (taken.size() < max && !input.empty())
        if (std::optional<char> ch = take_character(input))
            taken += *ch;
    return taken;
}

bool LineEditor::take_keys(Console &c, bool echo) {
    while (!done_ && !c.input.empty()) {
        const std::optional<char> ch = take_character(c.input);
        if (!ch) {
        } else if (*ch == '\r') {
            if (echo)
                c.write_text("\r\n", 2);
            done_ = true;
        } else if (*ch == '\b') {
            rub_out(c, echo);
        } else if (*ch == 27) {
            while (editing())
                rub_out(c, echo);
        } else if (text_.size() < kMaxLength) {
            type(c, *ch, echo);
        }
    }
    return done_;
}

std::string LineEditor::take_line() {
    std::string line = std::move(text_);
    line += "\r\n";
    // A moved-from string has unspecified contents, so text_ is emptied explicitly.
    clear();
    return line;
}

void LineEditor::clear() {
    text_.clear();
    starts_.clear();
    done_ = false;
}

void LineEditor::type(Console &c, char ch, bool echo) {
    text_ += ch;
    // Stored before the echo is written, so that a scroll this character causes corrects its own
    // start too.
    starts_.push_back(c.cursor);
    if (!echo)
        return;
    const int width = c.screen.width();
    const COORD at = c.cursor;
    const std::string shown = echo_of(ch, at.X, width);
    c.write_text(shown.data(), shown.size());
    // Where the echo would have ended without scrolling, against where it did: the rows the
    // buffer moved up, which every remembered position moves with.
    const int expected = at.Y + (at.X + static_cast<int>(shown.size())) / width;
    // With width 80, ^A echoed from column 78 of row 24 should end on row 25; a cursor on row 24
    // means one row scrolled.
    const int scrolled = expected - c.cursor.Y;
    if (scrolled > 0)
        for (COORD &p : starts_)
            p.Y = static_cast<SHORT>(std::max(0, p.Y - scrolled));
}

void LineEditor::rub_out(Console &c, bool echo) {
    if (!editing())
        return;
    const COORD start = starts_.back();
    text_.pop_back();
    starts_.pop_back();
    if (!echo)
        return;
    const int width = c.screen.width();
    // Cells are counted linearly so the range can cross rows: at width 80, (79,4) up to (1,5) is
    // 399 to 400.
    for (int i = start.Y * width + start.X, end = c.cursor.Y * width + c.cursor.X; i < end; ++i) {
        c.screen.put_char(i % width, i / width, ' ');
        c.screen.put_attr(i % width, i / width, c.attributes);
    }
    c.place_cursor(start);
}

} // namespace wincon

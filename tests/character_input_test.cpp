// The line editor and the raw read on a console model of their own: what the echo shows, what
// Backspace and Esc blank, and what the reader gets, where the conformance suite cannot set
// the scene up the same way on both sides (a narrow buffer, the last row, a full line).
#include "character_input.h"
#include "console.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using namespace wincon;

INPUT_RECORD key(char ch, bool down = true, WORD repeat = 1) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = repeat;
    r.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(ch == '\r' ? 0x0D : 0x41);
    r.Event.KeyEvent.uChar.AsciiChar = ch;
    return r;
}

void queue(Console &c, std::initializer_list<INPUT_RECORD> records) {
    c.queue_input(records.begin(), records.size());
}

void type(Console &c, const std::string &text) {
    for (char ch : text)
        queue(c, {key(ch), key(ch, false)});
}

std::string row(const Console &c, int y) {
    std::string s;
    for (int x = 0; x < c.screen.width(); ++x)
        s += c.screen.at(x, y).ch;
    return s;
}

struct EditCase {
    const char *typed; // '\r' ends the line
    const char *line;  // what the reader gets
    const char *row0;  // the echo on row 0 of a 10-column console
    const char *row1;
    SHORT cursor_x, cursor_y;
};

TEST(LineEditor, EchoAndRubOut) {
    const EditCase cases[] = {
        // A control character is shown as ^ and its letter and rubbed out whole.
        {"a\x1a" "b\b\b", "a", "a         ", "          ", 1, 0},
        {"\x1a\r", "\x1a", "^Z        ", "          ", 0, 1},
        // A tab shows as blanks to the next tab stop; Backspace takes them all back.
        {"a\tb\b\b", "a", "a         ", "          ", 1, 0},
        {"a\tb", "a\tb", "a       b ", "          ", 9, 0},
        // A line longer than a row wraps, and Backspace follows it back up.
        {"abcdefghijk\b\b", "abcdefghi", "abcdefghi ", "          ", 9, 0},
        {"abcdefghijk", "abcdefghijk", "abcdefghij", "k         ", 1, 1},
        // Esc blanks the whole line; Backspace on an empty line does nothing.
        {"abc\x1bxy", "xy", "xy        ", "          ", 2, 0},
        {"\b\bq", "q", "q         ", "          ", 1, 0},
    };
    for (const EditCase &t : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(t.typed)));
        Console c(10, 3, 7);
        LineEditor editor;
        type(c, t.typed);
        const bool ended = editor.take_keys(c, true);
        const std::string typed = t.typed;
        if (typed.back() != '\r') {
            EXPECT_FALSE(ended);
            type(c, "\r");
            ASSERT_TRUE(editor.take_keys(c, false));
        }
        EXPECT_EQ(editor.take_line(), std::string(t.line) + "\r\n");
        EXPECT_EQ(row(c, 0), t.row0);
        EXPECT_EQ(row(c, 1), t.row1);
        if (typed.back() != '\r') {
            EXPECT_EQ(c.cursor.X, t.cursor_x);
            EXPECT_EQ(c.cursor.Y, t.cursor_y);
        }
    }
}

TEST(LineEditor, RubOutAfterTheEchoScrolledTheBuffer) {
    Console c(4, 2, 7);
    c.place_cursor({0, 1});
    LineEditor editor;
    type(c, "abcdef");
    EXPECT_FALSE(editor.take_keys(c, true));
    EXPECT_EQ(row(c, 0), "abcd");
    EXPECT_EQ(row(c, 1), "ef  ");
    type(c, "\b\b\b");
    EXPECT_FALSE(editor.take_keys(c, true));
    EXPECT_EQ(row(c, 0), "abc ");
    EXPECT_EQ(row(c, 1), "    ");
    EXPECT_EQ(c.cursor.X, 3);
    EXPECT_EQ(c.cursor.Y, 0);
}

TEST(LineEditor, EchoesInTheConsolesAttributeAndKeepsTheKeysAfterEnter) {
    Console c(10, 3, 7);
    c.attributes = 0x1E;
    LineEditor editor;
    type(c, "ab\rcd");
    ASSERT_TRUE(editor.take_keys(c, true));
    EXPECT_EQ(c.screen.at(1, 0).attr, 0x1E);
    EXPECT_EQ(c.input.size(), 5u); // Enter's key-up, then c and d
    EXPECT_EQ(editor.take_line(), "ab\r\n");
    EXPECT_FALSE(editor.editing());
}

TEST(LineEditor, ALineStopsGrowingAtItsLimit) {
    Console c(80, 25, 7);
    LineEditor editor;
    queue(c, {key('x', true, LineEditor::kMaxLength + 5), key('\r')});
    ASSERT_TRUE(editor.take_keys(c, false));
    EXPECT_EQ(editor.take_line(), std::string(LineEditor::kMaxLength, 'x') + "\r\n");
}

TEST(RawCharacters, TakesKeyDownsUpToTheCountAndDropsOtherRecords) {
    Console c(80, 25, 7);
    INPUT_RECORD shift{};
    shift.EventType = KEY_EVENT;
    shift.Event.KeyEvent.bKeyDown = TRUE;
    shift.Event.KeyEvent.wVirtualKeyCode = 0x10;
    queue(c, {shift, key('a', true, 2), key('a', false), key('\r')});
    EXPECT_EQ(take_raw_characters(c.input, 3), "aa\r");
    EXPECT_TRUE(c.input.empty());
    queue(c, {key('b', true, 3), key('c')});
    EXPECT_EQ(take_raw_characters(c.input, 2), "bb");
    EXPECT_EQ(take_raw_characters(c.input, 5), "bc"); // the rest of the repeat stayed queued
}

} // namespace

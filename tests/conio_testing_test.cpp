// The testing support users get: the in-memory console it puts in place, the keys it queues and
// the screen it reads back.
#include <conio_testing.h>

#include "console_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The console put in place belongs to the whole process and not to a fixture object, so each test
// begins its own and the fixture only takes it away again.
class ConioTesting : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a test that stops halfway leaves no console to the next
    // one. Ending twice is allowed, which the last test relies on by ending the console itself.
    void TearDown() override { conio_testing_end(); }
};

HANDLE out() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE in() { return GetStdHandle(STD_INPUT_HANDLE); }

// Writes text at a buffer position, through the platform.
void put(int x, int y, const std::string &text, WORD attr = 7) {
    // Positions here count from 0 in the buffer, while the conio_testing calls count from 1 in the
    // window: with the window's top at 100, x 2 and y 100 read back as column 3, row 1. Neither
    // call moves the cursor, and the attribute covers only as many cells as the text has.
    DWORD n = 0;
    COORD p = {static_cast<SHORT>(x), static_cast<SHORT>(y)};
    WriteConsoleOutputCharacterA(out(), text.data(), static_cast<DWORD>(text.size()), p, &n);
    FillConsoleOutputAttribute(out(), attr, static_cast<DWORD>(text.size()), p, &n);
}

std::string row(int r) {
    char buffer[512];
    // A negative result means there is no such row. It becomes a marker text so that a missing row
    // can't pass for a blank one, which reads as an empty string.
    int n = conio_testing_row(r, buffer, sizeof buffer);
    return n < 0 ? "<none>" : buffer;
}

std::string screen() {
    // The first call only measures. The extra character makes room for the terminator the second
    // call writes, and pop_back takes it off again so that comparisons see the text alone.
    std::string s(static_cast<std::size_t>(conio_testing_screen(nullptr, 0)) + 1, '\0');
    conio_testing_screen(s.data(), s.size());
    s.pop_back();
    return s;
}

struct Key {
    bool down;
    WORD vk;
    int ch;
    DWORD state;
    // Compares all four fields, so an expected keystroke must match in its modifier state as well
    // as in key and character.
    bool operator==(const Key &) const = default;
};

// Lets gtest print the keys of a failed comparison. The stream keeps its number base, hence the
// return to decimal at the end.
std::ostream &operator<<(std::ostream &os, const Key &k) {
    return os << (k.down ? "down" : "up") << " vk 0x" << std::hex << k.vk << " ch " << std::dec
              << k.ch << " state 0x" << std::hex << k.state << std::dec;
}

// Everything queued, taken off the console's input queue.
std::vector<Key> take_queued() {
    DWORD n = 0;
    GetNumberOfConsoleInputEvents(in(), &n);
    std::vector<INPUT_RECORD> records(n);
    DWORD read = 0;
    // ReadConsoleInputA waits until there is at least one record, so reading an empty queue would
    // hang the test.
    if (n)
        ReadConsoleInputA(in(), records.data(), n, &read);
    std::vector<Key> keys;
    for (DWORD i = 0; i < read; ++i) {
        const KEY_EVENT_RECORD &k = records[i].Event.KeyEvent;
        EXPECT_EQ(records[i].EventType, KEY_EVENT);
        // Through unsigned char, a code-page byte such as 0x82 stays 130; where char is signed it
        // would come out as -126 and match no expected key.
        keys.push_back({k.bKeyDown != 0, k.wVirtualKeyCode,
                        static_cast<unsigned char>(k.uChar.AsciiChar), k.dwControlKeyState});
    }
    return keys;
}

TEST_F(ConioTesting, TheLibraryStartsOnAConsoleOfTheChosenSize) {
    ASSERT_EQ(conio_testing_begin(40, 10), 0);
    text_info info;
    gettextinfo(&info);
    EXPECT_EQ(info.screenwidth, 40);
    EXPECT_EQ(info.screenheight, 10);
    // No buffer height was asked for, so the buffer is just as tall as the window.
    EXPECT_EQ(info.bufferheight, 10);
    EXPECT_EQ(info.curx, 1);
    EXPECT_EQ(info.cury, 1);
    EXPECT_EQ(info.attribute, 7);
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(conio_testing_attr(40, 10), 7);
}

TEST_F(ConioTesting, AGeometryPlacesTheWindowFarDownATallBuffer) {
    conio_testing_console console{};
    console.width = 60;
    console.height = 20;
    console.buffer_height = 300;
    console.window_top = 100;
    console.cursor_x = 6;
    console.cursor_y = 11;
    console.attribute = 0x1F;
    ASSERT_EQ(conio_testing_begin_with(&console), 0);
    text_info info;
    gettextinfo(&info);
    EXPECT_EQ(info.screenheight, 20);
    EXPECT_EQ(info.bufferheight, 300);
    EXPECT_EQ(info.curx, 6);
    // The cursor is given relative to the window: row 11 with the window's top at 100 is buffer
    // row 110.
    EXPECT_EQ(info.cury, 11);
    EXPECT_EQ(info.attribute, 0x1F);

    // Screen row 1 is buffer row 100.
    put(2, 100, "top", 0x4E);
    // Buffer row 119 is the last one shown, 100 + 20 - 1, so it reads back as screen row 20 and
    // row 21 doesn't exist.
    put(0, 119, "bottom");
    EXPECT_EQ(row(1), "  top");
    EXPECT_EQ(conio_testing_char(3, 1), 't');
    EXPECT_EQ(conio_testing_attr(3, 1), 0x4E);
    EXPECT_EQ(row(20), "bottom");
    EXPECT_EQ(row(21), "<none>");
    int x = 0, y = 0;
    ASSERT_EQ(conio_testing_cursor(&x, &y), 0);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 11);
}

TEST_F(ConioTesting, ImpossibleGeometriesAreRefusedAndChangeNothing) {
    ASSERT_EQ(conio_testing_begin(40, 10), 0);
    put(0, 0, "kept");
    EXPECT_EQ(conio_testing_begin(0, 10), -1);
    EXPECT_EQ(conio_testing_begin(10, -1), -1);
    // 32768 is one more than a SHORT, the type of console coordinates, can hold.
    EXPECT_EQ(conio_testing_begin(32768, 1), -1);
    EXPECT_EQ(conio_testing_begin_with(nullptr), -1);
    // The values are width, height, buffer height, window top, cursor x, cursor y and attribute.
    // The window must fit in the buffer: 10 rows from row 11 would need 21 rows where there are
    // 20. A 0 in the buffer height or cursor asks for the default, so the cursor cases have to use
    // 11 or -1.
    struct Case {
        const char *what;
        conio_testing_console console;
    } cases[] = {
        {"buffer lower than the window", {10, 10, 5, 0, 0, 0, 0}},
        {"buffer too tall", {10, 10, 32768, 0, 0, 0, 0}},
        {"window below the buffer", {10, 10, 20, 11, 0, 0, 0}},
        {"window above the buffer", {10, 10, 20, -1, 0, 0, 0}},
        {"cursor right of the window", {10, 10, 0, 0, 11, 1, 0}},
        {"cursor below the window", {10, 10, 0, 0, 1, 11, 0}},
        {"cursor left of the window", {10, 10, 0, 0, -1, 1, 0}},
        {"attribute wider than a word", {10, 10, 0, 0, 0, 0, 0x10000}},
        {"negative attribute", {10, 10, 0, 0, 0, 0, -3}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(conio_testing_begin_with(&c.console), -1) << c.what;
    EXPECT_EQ(row(1), "kept");
    // Cell 40, 10 is the far corner of the first console. A blank there, and not -1, shows that
    // its size survived the refusals too.
    EXPECT_EQ(conio_testing_char(40, 10), ' ');
}

TEST_F(ConioTesting, BeginningAgainRestartsTheLibrary) {
    ASSERT_EQ(conio_testing_begin(40, 10), 0);
    // Leaves a text window and cursor behind that the second begin must drop: the right edge has
    // to become 30, the new width, and not stay at 20.
    window(5, 5, 20, 8);
    gotoxy(3, 2);
    ASSERT_EQ(conio_testing_begin(30, 8), 0);
    text_info info;
    gettextinfo(&info);
    EXPECT_EQ(info.winleft, 1);
    EXPECT_EQ(info.wintop, 1);
    EXPECT_EQ(info.winright, 30);
    EXPECT_EQ(info.winbottom, 8);
    EXPECT_EQ(info.curx, 1);
    EXPECT_EQ(info.cury, 1);
}

TEST_F(ConioTesting, TypedTextBecomesTheKeystrokesOfAUsKeyboard) {
    ASSERT_EQ(conio_testing_begin(40, 10), 0);
    constexpr DWORD S = SHIFT_PRESSED, C = LEFT_CTRL_PRESSED;
    // Only the key-down is listed, since the release differs in nothing but its flag. A typed
    // capital carries Shift in its state without records for the Shift key itself, unlike a press
    // with a modifier.
    struct Case {
        const char *text;
        Key down;
    } cases[] = {
        {"a", {true, 'A', 'a', 0}},        {"A", {true, 'A', 'A', S}},
        {"7", {true, '7', '7', 0}},        {"!", {true, '1', '!', S}},
        {"(", {true, '9', '(', S}},        {" ", {true, 0x20, ' ', 0}},
        {"\n", {true, 0x0D, '\r', 0}},     {"\r", {true, 0x0D, '\r', 0}},
        {"\b", {true, 0x08, '\b', 0}},     {"\t", {true, 0x09, '\t', 0}},
        {"\x1b", {true, 0x1B, 27, 0}},     {"\x03", {true, 'C', 3, C}},
        {"\x1c", {true, 0xDC, 28, C}},     {"\x7f", {true, 0x08, 127, C}},
        {";", {true, 0xBA, ';', 0}},       {":", {true, 0xBA, ':', S}},
        {"?", {true, 0xBF, '?', S}},       {"~", {true, 0xC0, '~', S}},
        {"\x82", {true, 0, 0x82, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(conio_testing_type(c.text), 1) << c.text;
        // Counts keystrokes, not records: one is pending although the queue holds a key-down and a
        // key-up. Taking the records off below also empties the queue for the next case.
        EXPECT_EQ(conio_testing_keys_pending(), 1) << c.text;
        Key up = c.down;
        up.down = false;
        EXPECT_EQ(take_queued(), (std::vector<Key>{c.down, up})) << "typing 0x" << std::hex
                                                                 << int(static_cast<unsigned char>(c.text[0]));
    }
    EXPECT_EQ(conio_testing_type("Hi there\n"), 9);
    EXPECT_EQ(conio_testing_keys_pending(), 9);
    EXPECT_EQ(conio_testing_type(""), 0);
    EXPECT_EQ(conio_testing_type(nullptr), -1);
}

TEST_F(ConioTesting, APressedKeyComesWithTheModifierKeysAroundIt) {
    ASSERT_EQ(conio_testing_begin(40, 10), 0);
    constexpr DWORD S = SHIFT_PRESSED, C = LEFT_CTRL_PRESSED, A = LEFT_ALT_PRESSED, E = ENHANCED_KEY;
    // Modifiers go down before the key, Ctrl ahead of Shift, and come up in reverse. A modifier's
    // own key-down already has its bit in the state and its key-up no longer does, so
    // Ctrl+Shift+F5 runs through C, C|S, C|S, C|S, C and 0.
    struct Case {
        const char *what;
        int key, modifiers;
        std::vector<Key> queued;
    } cases[] = {
        {"Left", CONIO_KEY_LEFT, 0, {{true, 0x25, 0, E}, {false, 0x25, 0, E}}},
        {"Shift+Left",
         CONIO_KEY_LEFT,
         CONIO_MOD_SHIFT,
         {{true, 0x10, 0, S}, {true, 0x25, 0, S | E}, {false, 0x25, 0, S | E}, {false, 0x10, 0, 0}}},
        {"Ctrl+c",
         'c',
         CONIO_MOD_CTRL,
         {{true, 0x11, 0, C}, {true, 'C', 3, C}, {false, 'C', 3, C}, {false, 0x11, 0, 0}}},
        {"Alt+x",
         'X',
         CONIO_MOD_ALT,
         {{true, 0x12, 0, A}, {true, 'X', 'x', A}, {false, 'X', 'x', A}, {false, 0x12, 0, 0}}},
        {"Ctrl+Shift+F5",
         CONIO_KEY_F5,
         CONIO_MOD_CTRL | CONIO_MOD_SHIFT,
         {{true, 0x11, 0, C},
          {true, 0x10, 0, C | S},
          {true, 0x74, 0, C | S},
          {false, 0x74, 0, C | S},
          {false, 0x10, 0, C},
          {false, 0x11, 0, 0}}},
        {"Shift alone", CONIO_KEY_SHIFT, 0, {{true, 0x10, 0, S}, {false, 0x10, 0, 0}}},
        {"Shift+2",
         '2',
         CONIO_MOD_SHIFT,
         {{true, 0x10, 0, S}, {true, '2', '@', S}, {false, '2', '@', S}, {false, 0x10, 0, 0}}},
        {"Ctrl+Enter",
         CONIO_KEY_ENTER,
         CONIO_MOD_CTRL,
         {{true, 0x11, 0, C}, {true, 0x0D, '\n', C}, {false, 0x0D, '\n', C}, {false, 0x11, 0, 0}}},
        {"Escape", CONIO_KEY_ESCAPE, 0, {{true, 0x1B, 27, 0}, {false, 0x1B, 27, 0}}},
        {"Delete", CONIO_KEY_DELETE, 0, {{true, 0x2E, 0, E}, {false, 0x2E, 0, E}}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(conio_testing_press(c.key, c.modifiers), 0) << c.what;
        EXPECT_EQ(take_queued(), c.queued) << c.what;
    }
    // Keys the layout has no name for here, and modifiers that do not exist.
    EXPECT_EQ(conio_testing_press(';', 0), -1);
    EXPECT_EQ(conio_testing_press(0x17C, 0), -1);
    EXPECT_EQ(conio_testing_press(0x125, 0), -1) << "the names' values before they were the codes";
    // 'p' is 0x70, so F1 is queued without a character. The exact comparison that follows also
    // shows that the refused presses before it queued nothing.
    EXPECT_EQ(conio_testing_press('p', 0), 0) << "F1's code";
    EXPECT_EQ(take_queued(), (std::vector<Key>{{true, 0x70, 0, 0}, {false, 0x70, 0, 0}}));
    EXPECT_EQ(conio_testing_press(0, 0), -1);
    EXPECT_EQ(conio_testing_press(CONIO_KEY_LEFT, 8), -1);
    EXPECT_EQ(conio_testing_keys_pending(), 0);
}

TEST_F(ConioTesting, RowsAndTheScreenReadBackWithoutTrailingBlanks) {
    conio_testing_console console{};
    console.width = 20;
    console.height = 5;
    console.buffer_height = 30;
    console.window_top = 10;
    ASSERT_EQ(conio_testing_begin_with(&console), 0);
    // Buffer rows 9 and 15 lie just outside the window's rows 10 to 14, so neither text may show
    // up in the screen.
    put(0, 9, "above the window");
    put(0, 10, "first  ");
    put(3, 12, "third");
    put(0, 15, "below the window");
    // Blanks at the end of a row go, and so do the two blank rows at the bottom, but the blank row
    // in between stays. Every row kept ends in a newline, which makes 6 + 1 + 9 = 16 characters,
    // the length reported below.
    EXPECT_EQ(screen(), "first\n\n   third\n");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(0), "<none>");
    EXPECT_EQ(row(6), "<none>");

    // Cut to the caller's buffer, always terminated, reporting the whole length.
    char small[4] = {'x', 'x', 'x', 'x'};
    // The whole row is 3 blanks and 5 letters, hence 8, while the buffer of 4 takes three
    // characters and the terminator.
    EXPECT_EQ(conio_testing_row(3, small, sizeof small), 8);
    EXPECT_STREQ(small, "   ");
    EXPECT_EQ(conio_testing_screen(small, sizeof small), 16);
    EXPECT_STREQ(small, "fir");
    EXPECT_EQ(conio_testing_screen(small, 1), 16);
    EXPECT_STREQ(small, "");

    // A full row keeps every byte, control and code-page bytes included.
    put(0, 14, std::string("\x01\xdb") + std::string(17, '-') + "|");
    EXPECT_EQ(row(5), std::string("\x01\xdb") + std::string(17, '-') + "|");
    // Cells read back as unsigned values, which keeps 0xDB apart from the -1 for a cell off the
    // screen.
    EXPECT_EQ(conio_testing_char(2, 5), 0xDB);
    EXPECT_EQ(conio_testing_char(21, 5), -1);
    EXPECT_EQ(conio_testing_attr(1, 0), -1);
}

TEST_F(ConioTesting, CursorBellsAndDelaysAreReported) {
    ASSERT_EQ(conio_testing_begin(40, 10), 0);
    window(5, 3, 20, 8);
    gotoxy(2, 3);
    int x = 0, y = 0;
    ASSERT_EQ(conio_testing_cursor(&x, &y), 0);
    // The cursor is reported in screen coordinates: column 5 + 2 - 1 = 6 and row 3 + 3 - 1 = 5.
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(conio_testing_cursor(nullptr, nullptr), 0);

    EXPECT_EQ(conio_testing_cursor_visible(), 1);
    CONSOLE_CURSOR_INFO hidden = {100, FALSE};
    SetConsoleCursorInfo(out(), &hidden);
    EXPECT_EQ(conio_testing_cursor_visible(), 0);
    EXPECT_EQ(conio_testing_cursor_size(), 100);

    MessageBeep(MB_ICONEXCLAMATION);
    MessageBeep(MB_ICONEXCLAMATION);
    Sleep(250);
    EXPECT_EQ(conio_testing_bells(), 2u);
    EXPECT_EQ(conio_testing_slept(), 250u);
    // The counts of bells and slept milliseconds add up until a console is begun again, which sets
    // both to 0.
    ASSERT_EQ(conio_testing_begin(40, 10), 0);
    EXPECT_EQ(conio_testing_bells(), 0u);
    EXPECT_EQ(conio_testing_slept(), 0u);
}

// A test may point the standard handles elsewhere (as a redirection would): the in-memory
// console is still the one fed and read.
TEST_F(ConioTesting, TheConsoleIsReachedWhateverTheStandardHandlesWereSetTo) {
    ASSERT_EQ(conio_testing_begin(20, 5), 0);
    put(0, 0, "shown");
    // From here on the put and take_queued helpers no longer reach the console, as they ask for
    // the standard handles, so the text is written beforehand and the keys are only counted.
    SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_INPUT_HANDLE, INVALID_HANDLE_VALUE);
    EXPECT_EQ(row(1), "shown");
    EXPECT_EQ(conio_testing_char(1, 1), 's');
    EXPECT_EQ(conio_testing_type("ab"), 2);
    EXPECT_EQ(conio_testing_keys_pending(), 2);
    int x = 0, y = 0;
    EXPECT_EQ(conio_testing_cursor(&x, &y), 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
}

TEST_F(ConioTesting, WithoutAConsoleInPlaceNothingIsQueuedOrRead) {
    ASSERT_EQ(conio_testing_begin(40, 10), 0);
    conio_testing_end();
    conio_testing_end();
    // Filled beforehand, so the empty string found below proves that a failed read still
    // terminates the caller's buffer.
    char buffer[8] = "x";
    EXPECT_EQ(conio_testing_type("a"), -1);
    EXPECT_EQ(conio_testing_press('a', 0), -1);
    EXPECT_EQ(conio_testing_keys_pending(), 0);
    EXPECT_EQ(conio_testing_row(1, buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(conio_testing_screen(buffer, sizeof buffer), -1);
    EXPECT_EQ(conio_testing_char(1, 1), -1);
    EXPECT_EQ(conio_testing_attr(1, 1), -1);
    // Null pointers are accepted while a console is in place, so the -1 comes from its absence
    // alone.
    EXPECT_EQ(conio_testing_cursor(nullptr, nullptr), -1);
    EXPECT_EQ(conio_testing_bells(), 0u);
}

} // namespace

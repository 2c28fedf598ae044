// Character output through putch, cputs and cprintf, read back from the console: wrapping and
// scrolling inside a window with everything outside it untouched, the engines' different
// rules for BS, wscroll and the screen size, the packed position, and the cut at 2047.
#include "console_fixture.h"
#include "screen_snapshot.h"

#include <conio.h>

#include <string>

using namespace fixture;

namespace {

using OutputTest = ConsoleTest;

TEST_F(OutputTest, CputsWrapsAndScrollsInsideTheWindowOnly) {
    fill_pattern();
    window(2, 9, 79, 20);
    textattr(0x1E);
    gotoxy(70, 12);
    cputs("0123456789abc");
    // "012345678" reached the window's last column, the bottom row, and scrolled up with it;
    // the rest went on at the left edge of the new bottom row.
    EXPECT_EQ(row_text(18, 70, 78), "012345678");
    EXPECT_EQ(attr_at(70, 18), 0x1E);
    EXPECT_EQ(row_text(19, 1, 5), "9abc ");
    EXPECT_EQ(attr_at(1, 19), 0x1E);
    EXPECT_EQ(attr_at(5, 19), 0x1E); // the blank row takes the attribute of the scroll
    for (int y = 8; y <= 17; ++y)
        ASSERT_EQ(char_at(40, y), pattern_char(40, y + 1)) << y;
    EXPECT_EQ(char_at(1, 18), pattern_char(1, 19));
    EXPECT_TRUE(pattern_outside(1, 8, 78, 19));
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 12);
    EXPECT_EQ(cursor().X, 5);
    EXPECT_EQ(cursor().Y, 19);
}

TEST_F(OutputTest, PutchWrapsAndScrollsInsideTheWindowOnly) {
    fill_pattern();
    window(2, 9, 79, 20);
    gotoxy(77, 12);
    for (char c : std::string("xyz"))
        putch(c);
    EXPECT_EQ(row_text(18, 77, 78), "xy");
    EXPECT_EQ(char_at(1, 19), 'z');
    EXPECT_EQ(char_at(2, 19), ' ');
    EXPECT_TRUE(pattern_outside(1, 8, 78, 19));
    EXPECT_EQ(cursor().X, 2);
    EXPECT_EQ(cursor().Y, 19);
}

// A window whose top is the screen's first row scrolls with a move that stays inside it.
TEST_F(OutputTest, FullScreenWindowScrollsAtTheBottom) {
    fill_pattern();
    textattr(0x2A);
    gotoxy(1, kHeight);
    cputs("end\n");
    EXPECT_EQ(char_at(10, 0), pattern_char(10, 1));
    EXPECT_EQ(char_at(10, 22), pattern_char(10, 23));
    EXPECT_EQ(row_text(23, 0, 3), "end" + std::string(1, pattern_char(3, 24)));
    EXPECT_EQ(row_text(24), std::string(kWidth, ' '));
    EXPECT_EQ(attr_at(79, 24), 0x2A);
    EXPECT_EQ(cursor().Y, 24);

    gotoxy(kWidth, kHeight);
    putch('!');
    EXPECT_EQ(char_at(79, 23), '!');
    EXPECT_EQ(char_at(0, 0), pattern_char(0, 2));
}

TEST_F(OutputTest, OneRowWindowScrollsByBlankingItsRow) {
    fill_pattern();
    window(5, 3, 20, 3);
    textattr(0x47);
    cputs("abc\n");
    EXPECT_EQ(row_text(2, 4, 19), std::string(16, ' '));
    EXPECT_EQ(attr_at(4, 2), 0x47);
    EXPECT_TRUE(pattern_outside(4, 2, 19, 2));
}

TEST_F(OutputTest, BackspaceAtTheLeftEdgeDiffersBetweenTheEngines) {
    window(11, 6, 30, 15);
    struct Case {
        const char *what;
        int y;              // window row the BS starts from, at column 1
        bool use_putch;
        COORD expected;     // console cursor afterwards
    } cases[] = {
        {"cputs goes to the end of the previous row", 4, false, {29, 7}},
        {"putch goes to the start of the previous row", 4, true, {10, 7}},
        {"cputs on the top row stays", 1, false, {10, 5}},
        {"putch on the top row stays", 1, true, {10, 5}},
    };
    for (const Case &c : cases) {
        gotoxy(1, c.y);
        if (c.use_putch)
            putch('\b');
        else
            cputs("\b");
        EXPECT_EQ(cursor().X, c.expected.X) << c.what;
        EXPECT_EQ(cursor().Y, c.expected.Y) << c.what;
    }
    // Inside a row both step back one column.
    gotoxy(5, 2);
    cputs("\b");
    EXPECT_EQ(cursor().X, 13);
    putch('\b');
    EXPECT_EQ(cursor().X, 12);
}

TEST_F(OutputTest, ControlBytesMoveWithoutWriting) {
    fill_pattern();
    window(11, 6, 30, 15);
    gotoxy(5, 2);
    cputs("\n");
    EXPECT_EQ(cursor().X, 14); // a line feed keeps the column
    EXPECT_EQ(cursor().Y, 7);
    putch('\n');
    EXPECT_EQ(cursor().X, 14);
    EXPECT_EQ(cursor().Y, 8);
    cputs("ab\r");
    EXPECT_EQ(cursor().X, 10);
    putch('\t'); // putch writes TAB as a cell
    EXPECT_EQ(char_at(10, 8), '\t');
    EXPECT_EQ(char_at(13, 6), pattern_char(13, 6));
}

TEST_F(OutputTest, WithoutWscrollPutchOverwritesTheBottomRowButCputsStillScrolls) {
    fill_pattern();
    window(11, 6, 30, 15);
    wscroll = 0;
    gotoxy(19, 10);
    for (char c : std::string("abcd"))
        putch(c);
    EXPECT_EQ(row_text(14, 28, 29), "ab");
    EXPECT_EQ(row_text(14, 10, 11), "cd"); // on the bottom row again, not one row up
    EXPECT_EQ(char_at(20, 13), pattern_char(20, 13));
    EXPECT_EQ(char_at(20, 5), pattern_char(20, 5));

    gotoxy(20, 10);
    cputs("xy");
    EXPECT_EQ(char_at(29, 13), 'x');
    EXPECT_EQ(char_at(10, 14), 'y');
    EXPECT_EQ(char_at(20, 5), pattern_char(20, 6));
}

TEST_F(OutputTest, PutchStartsFromTheConsoleCursorAndCputsFromTheRememberedOne) {
    window(11, 6, 30, 15);
    gotoxy(3, 3);
    SetConsoleCursorPosition(out(), {20, 9});
    putch('p');
    EXPECT_EQ(char_at(20, 9), 'p');
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.curx, 12);
    EXPECT_EQ(ti.cury, 5);

    SetConsoleCursorPosition(out(), {0, 0});
    cputs("c");
    EXPECT_EQ(char_at(21, 9), 'c');
    EXPECT_EQ(cursor().X, 22);
}

TEST_F(OutputTest, ResultsOfPutchAndCputs) {
    gotoxy(1, 1);
    EXPECT_EQ(putch(0x141), 0x141);
    EXPECT_EQ(char_at(0, 0), 'A');
    EXPECT_EQ(cputs("xy"), 'y');
    EXPECT_EQ(cputs("a\xE9"), -23);
    EXPECT_EQ(cputs(""), 0);
    EXPECT_EQ(cursor().X, 5);
    EXPECT_EQ(cputs(nullptr), 0);
}

TEST_F(OutputTest, CprintfFormatsMovesAndBeeps) {
    window(2, 9, 79, 20);
    textattr(0x1F);
    EXPECT_EQ(cprintf("This is %s\n\b\b\b\a", "cprintf()"), 22);
    EXPECT_EQ(row_text(8, 1, 17), "This is cprintf()");
    EXPECT_EQ(attr_at(17, 8), 0x1F);
    EXPECT_EQ(cursor().X, 15);
    EXPECT_EQ(cursor().Y, 9);
#ifndef _WIN32
    EXPECT_EQ(conio_testing_bells(), 1u);
    putch('\a');
    EXPECT_EQ(conio_testing_bells(), 2u);
#endif
}

// 2047 characters fit and come back as the count; one more is cut to 2047 and reported as -1.
// Either way exactly 2047 cells are written: the last of them on the bottom row, column 47.
TEST_F(OutputTest, CprintfCutsAt2047Characters) {
    for (int length : {2047, 2048}) {
        restart();
        std::string text;
        for (int i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        EXPECT_EQ(cprintf("%s", text.c_str()), length == 2047 ? 2047 : -1) << length;
        EXPECT_EQ(cursor().X, 47) << length;
        EXPECT_EQ(cursor().Y, 24) << length;
        EXPECT_EQ(row_text(24, 0, 47), text.substr(2000, 47) + " ") << length;
    }
    EXPECT_EQ(cprintf(nullptr), -1);
}

// The visible window is wider than the text window's screen: putch writes nothing at or
// beyond screenwidth but still wraps.
TEST_F(OutputTest, PutchBeyondTheScreenWidthWritesNothingButWraps) {
    REQUIRE_HEADLESS();
#ifndef _WIN32
    wincon::headless::Geometry g;
    g.width = 100;
    g.window = {0, 0, 79, 24};
    fresh_console(g);
    gotoxy(1, 3);
    SMALL_RECT w = visible_window();
    SetConsoleCursorPosition(out(), {85, static_cast<SHORT>(2 + w.Top)});
    putch('q');
    EXPECT_EQ(char_at(85, 2), ' ');
    EXPECT_EQ(cursor().X, 0);
    EXPECT_EQ(cursor().Y, 3);
#endif
}

// A window far down a tall buffer: the rows handed to the console are offset by its top.
TEST_F(OutputTest, OutputLandsInTheVisibleWindowOfATallBuffer) {
    REQUIRE_HEADLESS();
#ifndef _WIN32
    const conio_testing_console tall = {80, 25, 300, 200, 1, 1, 7};
    ASSERT_EQ(conio_testing_begin_with(&tall), 0);
    fill_pattern();
    window(1, 24, 80, 25);
    gotoxy(1, 2);
    cputs("tall\n");
    EXPECT_EQ(row_text(223, 0, 3), "tall");
    EXPECT_EQ(row_text(224), std::string(80, ' '));
    EXPECT_EQ(char_at(0, 222), pattern_char(0, 222));
    EXPECT_EQ(cursor().Y, 224);
#endif
}

// A visible window so tall that screenwidth * row passes 65535: the packed position wraps.
TEST_F(OutputTest, CputsTakesThePackedPositionModulo65536) {
    REQUIRE_HEADLESS();
#ifndef _WIN32
    ASSERT_EQ(conio_testing_begin(10, 7000), 0);
    gotoxy(1, 6600);
    cputs("x");
    EXPECT_EQ(char_at(0, 6599), 'x');
    // 10 * 6599 + 1 = 65991, which is 455 modulo 65536: column 5, row 45.
    EXPECT_EQ(cursor().X, 5);
    EXPECT_EQ(cursor().Y, 45);
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.curx, 6);
    EXPECT_EQ(ti.cury, 46);
#endif
}

} // namespace

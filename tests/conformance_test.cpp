// The console operations the library relies on, checked one by one. The same cases run
// natively against the emulation and under Wine against a real console: where both pass, the
// emulation behaves as the Windows console does. Where Wine departs from Windows, the case is
// checked natively only and says so.
#include "console_fixture.h"

using namespace fixture;

namespace {

// Every case starts from a fresh console, so the tests may count on blank cells, attribute 7, the
// cursor at 0,0 and an empty input queue without setting them up.
class Conformance : public ::testing::Test {
protected:
    void SetUp() override { fresh_console(); }
};

// Takes ints so that callers can write sums such as kWidth - 1. All four edges are inclusive:
// rect(10, 5, 19, 9) is 10 columns by 5 rows.
SMALL_RECT rect(int l, int t, int r, int b) {
    return {static_cast<SHORT>(l), static_cast<SHORT>(t), static_cast<SHORT>(r),
            static_cast<SHORT>(b)};
}

// SMALL_RECT is a plain C struct with no comparison of its own, hence the edge-by-edge test.
bool same_rect(const SMALL_RECT &a, const SMALL_RECT &b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// A cell for the rectangle and scroll operations, its character's union cleared first so that
// no stray byte rides along with the 8-bit character.
CHAR_INFO char_info(char ch, WORD attr) {
    CHAR_INFO c;
    c.Char.UnicodeChar = 0;
    c.Char.AsciiChar = ch;
    c.Attributes = attr;
    return c;
}

TEST_F(Conformance, ScreenBufferInfoDescribesAFreshConsole) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(out(), &info));
    EXPECT_EQ(info.dwSize.X, kWidth);
    EXPECT_EQ(info.dwSize.Y, kHeight);
    // The window's right and bottom are the last visible cells, so they are one less than the
    // sizes. The window covers the whole buffer, with no scrollback.
    EXPECT_TRUE(same_rect(info.srWindow, rect(0, 0, kWidth - 1, kHeight - 1)));
    EXPECT_EQ(info.dwCursorPosition.X, 0);
    EXPECT_EQ(info.dwCursorPosition.Y, 0);
    EXPECT_EQ(info.wAttributes, 7);
    EXPECT_EQ(info.dwMaximumWindowSize.X, kWidth);
    EXPECT_EQ(info.dwMaximumWindowSize.Y, kHeight);
}

// The character is written through the error handle and read back with the same helper that checks
// the ordinary output, so both handles must lead to one set of cells.
TEST_F(Conformance, StandardErrorReachesTheSameScreenBuffer) {
    DWORD n = 0;
    ASSERT_TRUE(WriteConsoleOutputCharacterA(GetStdHandle(STD_ERROR_HANDLE), "E", 1, {3, 4}, &n));
    EXPECT_EQ(char_at(3, 4), 'E');
}

TEST_F(Conformance, CursorPositionOutsideTheBufferIsRefused) {
    // The last valid cell. Each position tried below is one step past an edge, and a move that was
    // clamped instead of refused would take the cursor away from here.
    ASSERT_TRUE(SetConsoleCursorPosition(out(), {79, 24}));
    for (COORD p : {COORD{80, 0}, COORD{-1, 0}, COORD{0, 25}, COORD{0, -1}}) {
        // Clears any older code, so the error checked below must come from this very call.
        SetLastError(0);
        EXPECT_FALSE(SetConsoleCursorPosition(out(), p)) << p.X << "," << p.Y;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(cursor().X, 79);
    EXPECT_EQ(cursor().Y, 24);
}

// Size 0 is refused even for a hidden cursor, so code that hides the cursor must still pass a size
// from 1 to 100.
TEST_F(Conformance, CursorInfoTakesSizesFrom1To100) {
    struct Case {
        DWORD size;
        BOOL visible;
        bool accepted;
    } cases[] = {{0, TRUE, false}, {0, FALSE, false}, {101, TRUE, false},
                 {1, TRUE, true},  {100, TRUE, true}, {1, FALSE, true}};
    for (const Case &c : cases) {
        CONSOLE_CURSOR_INFO set = {c.size, c.visible}, got{};
        SetLastError(0);
        EXPECT_EQ(SetConsoleCursorInfo(out(), &set) != 0, c.accepted) << c.size;
        if (!c.accepted) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
        // Reading must work after a refusal too, but the values are compared only when the set was
        // accepted.
        ASSERT_TRUE(GetConsoleCursorInfo(out(), &got));
        if (c.accepted) {
            EXPECT_EQ(got.dwSize, c.size);
            EXPECT_EQ(got.bVisible != 0, c.visible != 0);
        }
    }
}

TEST_F(Conformance, CharacterAndAttributeRunsWrapIntoTheNextRowAndStopAtTheEnd) {
    DWORD n = 0;
    // Columns 77 to 79 take "abc" and the run goes on at column 0 of row 4 with "def".
    ASSERT_TRUE(WriteConsoleOutputCharacterA(out(), "abcdef", 6, {77, 3}, &n));
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(row_text(3, 77), "abc");
    EXPECT_EQ(row_text(4, 0, 2), "def");
    WORD attrs[4] = {0x11, 0x22, 0x33, 0x44};
    // Running off the end is no failure: the call succeeds and only the count, 2 of 4, tells that
    // cells were dropped.
    ASSERT_TRUE(WriteConsoleOutputAttribute(out(), attrs, 4, {78, 24}, &n));
    EXPECT_EQ(n, 2u); // the buffer ends after two cells
    EXPECT_EQ(attr_at(78, 24), 0x11);
    EXPECT_EQ(attr_at(79, 24), 0x22);
    EXPECT_EQ(cursor().X, 0); // no write moves the cursor
    EXPECT_EQ(cursor().Y, 0);
}

TEST_F(Conformance, FillsRunOnAndReportTheCellsWritten) {
    DWORD n = 0;
    // 85 cells are the 80 of row 10 and 5 more of row 11. The check of row 11 reads a sixth cell,
    // whose blank shows that the fill stopped in time.
    ASSERT_TRUE(FillConsoleOutputCharacterA(out(), 'x', 85, {0, 10}, &n));
    EXPECT_EQ(n, 85u);
    EXPECT_EQ(row_text(10), std::string(80, 'x'));
    EXPECT_EQ(row_text(11, 0, 5), "xxxxx ");
    // From column 70 of the last row 80 - 70 = 10 cells remain, so 1000 is cut to 10.
    ASSERT_TRUE(FillConsoleOutputAttribute(out(), 0x4E, 1000, {70, 24}, &n));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(attr_at(69, 24), 7);
    EXPECT_EQ(attr_at(79, 24), 0x4E);
    // An empty fill succeeds, and it must set the count to 0 instead of leaving the 10 of the call
    // before.
    ASSERT_TRUE(FillConsoleOutputCharacterA(out(), 'y', 0, {0, 0}, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(char_at(0, 0), ' ');
}

TEST_F(Conformance, ReadingBackRunsAndSingleAttributes) {
    put_text(5, 2, "hello", 0x1F);
    char text[5];
    WORD attr = 0;
    DWORD n = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterA(out(), text, 5, {5, 2}, &n));
    // The read adds no terminator, so the string is built from the count.
    EXPECT_EQ(std::string(text, n), "hello");
    ASSERT_TRUE(ReadConsoleOutputAttribute(out(), &attr, 1, {9, 2}, &n));
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(attr, 0x1F);
}

TEST_F(Conformance, RectangleWriteAndReadClipToTheBufferAndReportTheRegionUsed) {
    std::vector<CHAR_INFO> cells(4 * 3);
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = char_info(static_cast<char>('a' + i), static_cast<WORD>(0x10 + i));
    // Four columns by three rows from 78,23 reach two columns and one row past the buffer. Only
    // the 2 by 2 corner fits, and the call writes that corner back into the region.
    SMALL_RECT region = rect(78, 23, 81, 25);
    ASSERT_TRUE(WriteConsoleOutputA(out(), cells.data(), {4, 3}, {0, 0}, &region));
    EXPECT_TRUE(same_rect(region, rect(78, 23, 79, 24)));
    EXPECT_EQ(row_text(23, 78), "ab");
    // Rows of the array stay four cells apart although two are written: the second row starts at
    // index 4, 'e'. Cell 79,24 is index 1 * 4 + 1 = 5, so it has 'f' and 0x10 + 5 = 0x15.
    EXPECT_EQ(row_text(24, 78), "ef");
    EXPECT_EQ(attr_at(79, 24), 0x15);

    std::vector<CHAR_INFO> back(4 * 3);
    // The write shrank the region to what it used, so the full rectangle has to be set again
    // before the read.
    region = rect(78, 23, 81, 25);
    ASSERT_TRUE(ReadConsoleOutputA(out(), back.data(), {4, 3}, {0, 0}, &region));
    EXPECT_TRUE(same_rect(region, rect(78, 23, 79, 24)));
    EXPECT_EQ(back[0].Char.AsciiChar, 'a');
    EXPECT_EQ(back[5].Char.AsciiChar, 'f');
    EXPECT_EQ(back[5].Attributes, 0x15);
}

TEST_F(Conformance, RectangleCopiesUseTheArrayFromItsOrigin) {
    std::vector<CHAR_INFO> cells(3 * 2);
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = char_info(static_cast<char>('A' + i), 0x20);
    // From array cell (1, 0): a region wider than what is left of the array is cut to it.
    SMALL_RECT region = rect(10, 5, 19, 6);
    // The array is 3 wide and the copy starts in its column 1, which leaves 2 columns: 10 and 11.
    // Its rows "ABC" and "DEF" thus give "BC" and "EF", and column 12 stays blank.
    ASSERT_TRUE(WriteConsoleOutputA(out(), cells.data(), {3, 2}, {1, 0}, &region));
    EXPECT_TRUE(same_rect(region, rect(10, 5, 11, 6)));
    EXPECT_EQ(row_text(5, 10, 12), "BC ");
    EXPECT_EQ(row_text(6, 10, 12), "EF ");
}

TEST_F(Conformance, RectangleWriteStartingLeftOfTheBufferIsClipped) {
    SKIP_WHERE_WINE_DIFFERS("a region that starts left of or above the buffer writes nothing");
    std::vector<CHAR_INFO> cells(3);
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = char_info(static_cast<char>('x' + i), 0x30);
    // The cells x, y and z fall on columns -1, 0 and 1. The x is cut off and y must land on column
    // 0; the array does not slide right to fit.
    SMALL_RECT region = rect(-1, 0, 1, 0);
    ASSERT_TRUE(WriteConsoleOutputA(out(), cells.data(), {3, 1}, {0, 0}, &region));
    EXPECT_TRUE(same_rect(region, rect(0, 0, 1, 0)));
    EXPECT_EQ(row_text(0, 0, 2), "yz ");
}

TEST_F(Conformance, ScrollMovesWithinTheClipAndFillsWhatItLeft) {
    fill_pattern();
    // With the clip equal to the source, row 5, which would land on row 4, is dropped, and row 9,
    // which nothing moves into, is filled.
    SMALL_RECT scroll = rect(10, 5, 19, 9), clip = scroll;
    const CHAR_INFO fill = char_info('#', 0x4F);
    // Up one row inside the rectangle: its top row is lost, the bottom row filled.
    ASSERT_TRUE(ScrollConsoleScreenBufferA(out(), &scroll, &clip, {10, 4}, &fill));
    for (int y = 5; y <= 8; ++y)
        for (int x = 10; x <= 19; ++x) {
            ASSERT_EQ(char_at(x, y), pattern_char(x, y + 1)) << x << "," << y;
            ASSERT_EQ(attr_at(x, y), pattern_attr(y + 1));
        }
    EXPECT_EQ(row_text(9, 10, 19), std::string(10, '#'));
    EXPECT_EQ(attr_at(19, 9), 0x4F);
    // Outside the clip nothing changed.
    EXPECT_EQ(char_at(10, 4), pattern_char(10, 4));
    EXPECT_EQ(char_at(9, 6), pattern_char(9, 6));
    EXPECT_EQ(char_at(20, 6), pattern_char(20, 6));
    EXPECT_EQ(char_at(10, 10), pattern_char(10, 10));
}

// Source and destination overlap in cells 2,1 and 3,1. These must hold moved cells, not fill. Cell
// 5,2 must get the old content of 3,1, which the move itself overwrites, so the source has to be
// read before anything is written.
TEST_F(Conformance, ScrollWithoutClipMovesOutsideTheSourceAndFillsOnlyTheSource) {
    fill_pattern();
    SMALL_RECT scroll = rect(0, 0, 3, 1);
    const CHAR_INFO fill = char_info('.', 7);
    ASSERT_TRUE(ScrollConsoleScreenBufferA(out(), &scroll, nullptr, {2, 1}, &fill));
    // The moved block covers (2..5, 1..2); what it left of the source is filled.
    EXPECT_EQ(row_text(0, 0, 4), std::string("....") + pattern_char(4, 0));
    EXPECT_EQ(row_text(1, 0, 1), "..");
    EXPECT_EQ(char_at(2, 1), pattern_char(0, 0));
    EXPECT_EQ(char_at(5, 2), pattern_char(3, 1));
    EXPECT_EQ(char_at(6, 2), pattern_char(6, 2));
}

// Row 20 would move to row 21, outside the clip, and is lost; row 10 is filled. An in-place copy
// that began at the top would repeat row 10 all the way down, which the loop over rows 11 to 20
// would catch.
TEST_F(Conformance, ScrollDownByOneInsideARegion) {
    fill_pattern();
    SMALL_RECT scroll = rect(1, 10, 78, 20), clip = scroll;
    const CHAR_INFO fill = char_info(' ', 0x3F);
    ASSERT_TRUE(ScrollConsoleScreenBufferA(out(), &scroll, &clip, {1, 11}, &fill));
    EXPECT_EQ(row_text(10, 1, 78), std::string(78, ' '));
    EXPECT_EQ(attr_at(1, 10), 0x3F);
    for (int y = 11; y <= 20; ++y)
        ASSERT_EQ(char_at(40, y), pattern_char(40, y - 1));
    EXPECT_EQ(char_at(40, 21), pattern_char(40, 21));
    EXPECT_EQ(char_at(0, 10), pattern_char(0, 10));
}

TEST_F(Conformance, ScrollWhoseDestinationLeavesTheBufferMovesAndClips) {
    SKIP_WHERE_WINE_DIFFERS("a scroll whose destination lies outside the buffer is refused");
    fill_pattern();
    SMALL_RECT scroll = rect(0, 0, 79, 4), clip = scroll;
    const CHAR_INFO fill = char_info(' ', 7);
    // Row 0 would go to row -1 and is dropped, rows 1 to 4 move up by one, and row 4 is blanked. A
    // negative destination is thus valid here, unlike a negative cursor position.
    ASSERT_TRUE(ScrollConsoleScreenBufferA(out(), &scroll, &clip, {0, -1}, &fill));
    EXPECT_EQ(char_at(5, 0), pattern_char(5, 1));
    EXPECT_EQ(char_at(5, 3), pattern_char(5, 4));
    EXPECT_EQ(row_text(4), std::string(80, ' '));
}

TEST_F(Conformance, InputQueueIsFirstInFirstOut) {
    ASSERT_EQ(pending_input(), 0u);
    queue_key('A', 'a');
    queue_key('B', 'b');
    // Each key queues a key-down and a key-up, so two keys make four records.
    EXPECT_EQ(pending_input(), 4u);
    INPUT_RECORD peeked{}, got[3]{};
    DWORD n = 0;
    ASSERT_TRUE(PeekConsoleInputA(in(), &peeked, 1, &n));
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(peeked.Event.KeyEvent.uChar.AsciiChar, 'a');
    EXPECT_EQ(pending_input(), 4u);
    // A zero timeout only polls: the input handle is signalled as long as records are waiting, and
    // the peek before it took none.
    EXPECT_EQ(WaitForSingleObject(in(), 0), WAIT_OBJECT_0);
    // Takes both records of the first key and the key-down of the second, which leaves a single
    // key-up for the flush to discard.
    ASSERT_TRUE(ReadConsoleInputA(in(), got, 3, &n));
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(got[0].EventType, KEY_EVENT);
    EXPECT_TRUE(got[0].Event.KeyEvent.bKeyDown);
    EXPECT_EQ(got[0].Event.KeyEvent.wVirtualKeyCode, 'A');
    EXPECT_FALSE(got[1].Event.KeyEvent.bKeyDown);
    EXPECT_EQ(got[2].Event.KeyEvent.uChar.AsciiChar, 'b');
    EXPECT_EQ(pending_input(), 1u);
    ASSERT_TRUE(FlushConsoleInputBuffer(in()));
    EXPECT_EQ(pending_input(), 0u);
}

TEST_F(Conformance, InputModeIsKeptAsSet) {
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(in(), &mode));
    // The mask leaves out the higher flags, which may differ between consoles. Bit 3, window
    // input, is the one of these five that is off.
    EXPECT_EQ(mode & 0x1F, 0x17u); // processed, line, echo and mouse input by default
    // Clears the processed, line, window and echo flags and keeps mouse input and whatever else
    // was set; the mode must read back exactly so.
    ASSERT_TRUE(SetConsoleMode(in(), mode & ~0x0Fu));
    DWORD now = 0;
    ASSERT_TRUE(GetConsoleMode(in(), &now));
    EXPECT_EQ(now, mode & ~0x0Fu);
    ASSERT_TRUE(GetConsoleMode(out(), &now));
    // Bits 0 and 1 are processed output and wrapping at the end of a row, which the stream write
    // cases depend on.
    EXPECT_EQ(now & 3, 3u);
}

// What ReadConsoleA reads: the whole text of `reads` reads of at most `size` bytes each.
std::string read_console(DWORD size, int reads = 1) {
    std::string got;
    for (int i = 0; i < reads; ++i) {
        // `size` must not exceed these 64 bytes. The text is appended by count, as the read does
        // not end it with a zero.
        char buffer[64] = {};
        DWORD n = 0;
        // EXPECT, as gtest's ASSERT macros return without a value and cannot be used in a function
        // that returns a string.
        EXPECT_TRUE(ReadConsoleA(in(), buffer, size, &n, nullptr));
        got.append(buffer, n);
    }
    return got;
}

// Turns the given flags off and leaves the others alone. A failed ASSERT in here ends only this
// helper, not the test that called it.
void set_input_mode(DWORD clear) {
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(in(), &mode));
    ASSERT_TRUE(SetConsoleMode(in(), mode & ~clear));
}

TEST_F(Conformance, LineModeReadEditsTheLineAtTheCursorAndLeavesTheKeysAfterIt) {
    ASSERT_TRUE(SetConsoleCursorPosition(out(), {5, 3}));
    ASSERT_TRUE(SetConsoleTextAttribute(out(), 0x1E));
    // The backspace rubs out the x and c takes its place, both in the line and on the screen.
    // Enter then puts the cursor at the start of row 4, while z stays in the queue.
    queue_text("abx\bc\nz");
    EXPECT_EQ(read_console(64), "abc\r\n");
    EXPECT_EQ(row_text(3, 5, 8), "abc ");
    for (int x = 5; x < 8; ++x)
        EXPECT_EQ(attr_at(x, 3), 0x1E) << x;
    EXPECT_EQ(cursor().X, 0);
    EXPECT_EQ(cursor().Y, 4);
    // The next key-down queued is the z typed after Enter.
    INPUT_RECORD r{};
    DWORD n = 0;
    // Passes over records that are not key-downs, such as Enter's key-up, which can still be
    // queued ahead of the z.
    do
        ASSERT_TRUE(ReadConsoleInputA(in(), &r, 1, &n));
    while (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown);
    EXPECT_EQ(r.Event.KeyEvent.uChar.AsciiChar, 'z');
}

// The finished line is five bytes, "abc\r\n". The first read takes two, and the second must get
// the other three, CR and LF included, with no more typing.
TEST_F(Conformance, ShortLineModeReadsLeaveTheRestOfTheLineForTheNext) {
    queue_text("abc\n");
    EXPECT_EQ(read_console(2), "ab");
    EXPECT_EQ(read_console(64), "c\r\n");
}

// Ctrl+Z is a character of the line like any other; the C runtime makes it the end of file.
TEST_F(Conformance, CtrlZComesInTheLine) {
    queue_key('Z', 0x1A, LEFT_CTRL_PRESSED);
    queue_text("\n");
    EXPECT_EQ(read_console(64), "\x1a\r\n");
}

// Only the echo is off: the backspace still edits the line, so "ab\bc" is read as "ac".
TEST_F(Conformance, LineModeWithoutEchoShowsNothing) {
    set_input_mode(ENABLE_ECHO_INPUT);
    queue_text("ab\bc\n");
    EXPECT_EQ(read_console(64), "ac\r\n");
    EXPECT_EQ(row_text(0), std::string(80, ' '));
    EXPECT_EQ(cursor().X, 0);
    EXPECT_EQ(cursor().Y, 0);
}

TEST_F(Conformance, RawReadTakesCharactersWithoutEchoAndEnterAsCarriageReturn) {
    set_input_mode(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
    queue_text("a\nb");
    std::string got;
    // A raw read may return with fewer characters than asked for, so the text is gathered until
    // all three are there. HasFailure ends the loop if a read fails and adds nothing.
    while (got.size() < 3 && !HasFailure())
        got += read_console(64);
    EXPECT_EQ(got, "a\rb");
    EXPECT_EQ(row_text(0), std::string(80, ' '));
    EXPECT_EQ(cursor().X, 0);
    EXPECT_EQ(cursor().Y, 0);
    EXPECT_EQ(pending_input(), 0u);
}

// A peek copies as many records as are queued, up to the array's length, takes none and does
// not wait on an empty queue.
TEST_F(Conformance, PeekCopiesWhatIsQueuedAndTakesNothing) {
    INPUT_RECORD got[8]{};
    // Starts at a value the call cannot give, so the 0 must have been written by the peek.
    DWORD n = 99;
    ASSERT_TRUE(PeekConsoleInputA(in(), got, 8, &n));
    EXPECT_EQ(n, 0u) << "an empty queue, at once";
    queue_key('A', 'a');
    queue_key('B', 'b');
    ASSERT_TRUE(PeekConsoleInputA(in(), got, 8, &n));
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(got[2].Event.KeyEvent.uChar.AsciiChar, 'b');
    EXPECT_TRUE(got[2].Event.KeyEvent.bKeyDown);
    EXPECT_FALSE(got[3].Event.KeyEvent.bKeyDown);
    // Here the array's length is the limit, not the queue: three records are copied and all four
    // stay queued.
    ASSERT_TRUE(PeekConsoleInputA(in(), got, 3, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(pending_input(), 4u);
}

// Text written as a console stream: at the cursor, in the console's attribute, CR, LF and BS
// acted on, wrapping at the buffer's right edge; the cursor ends after it.
TEST_F(Conformance, StreamWriteGoesToTheCursorInTheConsoleAttribute) {
    ASSERT_TRUE(SetConsoleTextAttribute(out(), 0x1E));
    ASSERT_TRUE(SetConsoleCursorPosition(out(), {76, 2}));
    DWORD n = 0;
    // The b goes to column 77, the backspace steps back onto it and c replaces it; d and e fill 78
    // and 79, and the cursor wraps. The count is of characters consumed, backspace included, so it
    // is 6 for four cells.
    ASSERT_TRUE(WriteConsoleA(out(), "ab\bcde", 6, &n, nullptr));
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(row_text(2, 76, 79), "acde");
    EXPECT_EQ(attr_at(77, 2), 0x1E);
    EXPECT_EQ(cursor().X, 0) << "wrapped";
    EXPECT_EQ(cursor().Y, 3);
    // CR returns to column 0, where z replaces x and leaves y standing. LF goes down and also to
    // column 0, so w lands at 0,4.
    ASSERT_TRUE(WriteConsoleA(out(), "xy\rz\nw", 6, &n, nullptr));
    EXPECT_EQ(row_text(3, 0, 2), "zy ");
    EXPECT_EQ(char_at(0, 4), 'w');
    EXPECT_EQ(attr_at(0, 4), 0x1E);
    EXPECT_EQ(cursor().X, 1);
    EXPECT_EQ(cursor().Y, 4);
}

// Queries, input calls and output calls must all turn the handle down; the error code is checked
// for the first of them.
TEST_F(Conformance, InvalidHandleValueIsRefused) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    DWORD n = 0, mode = 0;
    SetLastError(0);
    EXPECT_FALSE(GetConsoleScreenBufferInfo(INVALID_HANDLE_VALUE, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(GetConsoleMode(INVALID_HANDLE_VALUE, &mode));
    EXPECT_FALSE(GetNumberOfConsoleInputEvents(INVALID_HANDLE_VALUE, &n));
    EXPECT_FALSE(WriteConsoleOutputCharacterA(INVALID_HANDLE_VALUE, "x", 1, {0, 0}, &n));
}

TEST_F(Conformance, SetStdHandleChangesWhatGetStdHandleReturns) {
    HANDLE before = GetStdHandle(STD_INPUT_HANDLE);
    ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetStdHandle(STD_INPUT_HANDLE), INVALID_HANDLE_VALUE);
    // Standard handles belong to the whole process, so the real one has to go back before later
    // tests run.
    ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, before));
    EXPECT_EQ(GetStdHandle(STD_INPUT_HANDLE), before);
}

} // namespace

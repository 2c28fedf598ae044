// The text window, cursor placement and the coordinate conversions.
#include "console_fixture.h"

using namespace fixture;

namespace {

using Cursor = ConsoleTest;

TEST_F(Cursor, GotoxyIsRelativeToTheWindow) {
    window(10, 5, 40, 15);
    gotoxy(1, 1);
    EXPECT_EQ(cursor().X, 9);
    EXPECT_EQ(cursor().Y, 4);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    // The window's far corner: 10 + 31 - 2 = 39 and 5 + 11 - 2 = 14, as the console counts from 0.
    gotoxy(31, 11);
    EXPECT_EQ(cursor().X, 39);
    EXPECT_EQ(cursor().Y, 14);
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.curx, 31);
    EXPECT_EQ(ti.cury, 11);
}

// Each bound is checked against 1 to 80 or 1 to 25 on its own, so a left beyond the right or a top
// below the bottom is still accepted.
TEST_F(Cursor, WindowRefusesBoundsOutsideTheScreenOnly) {
    struct Case {
        int l, t, r, b;
        bool accepted;
    } cases[] = {{0, 1, 10, 10, false},  {1, 0, 10, 10, false}, {1, 1, 81, 10, false},
                 {1, 1, 10, 26, false},  {1, 1, 80, 25, true},  {20, 5, 10, 15, true},
                 {5, 20, 10, 15, true}};
    for (const Case &c : cases) {
        conio::reset_for_testing();
        window(3, 3, 30, 20);
        window(c.l, c.t, c.r, c.b);
        text_info ti;
        gettextinfo(&ti);
        if (c.accepted) {
            EXPECT_EQ(ti.winleft, c.l);
            EXPECT_EQ(ti.wintop, c.t);
            EXPECT_EQ(ti.winright, c.r);
            EXPECT_EQ(ti.winbottom, c.b);
            EXPECT_EQ(ti.curx, 1);
            EXPECT_EQ(ti.cury, 1);
        } else {
            // No refused case has left 3 or bottom 20, so these values can only come from the
            // earlier window(3, 3, 30, 20).
            EXPECT_EQ(ti.winleft, 3) << c.l << "," << c.t << "," << c.r << "," << c.b;
            EXPECT_EQ(ti.winbottom, 20);
        }
    }
}

TEST_F(Cursor, WherexReadsTheConsolesRealCursor) {
    window(10, 5, 40, 15);
    gotoxy(3, 3);
    // Moves the cursor without the library: column 20 is the 21st, and 21 - 10 + 1 = 12; likewise
    // 11 - 5 + 1 = 7.
    SetConsoleCursorPosition(out(), {20, 10});
    EXPECT_EQ(wherex(), 12);
    EXPECT_EQ(wherey(), 7);
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.curx, 12);
    EXPECT_EQ(ti.cury, 7);
}

TEST_F(Cursor, PositionsOutsideTheBufferArePassedOnAndRefusedByTheConsole) {
    gotoxy(5, 5);
    gotoxy(200, 3);
    EXPECT_EQ(cursor().X, 4); // the console kept its cursor
    EXPECT_EQ(cursor().Y, 4);
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.curx, 200);
    EXPECT_EQ(ti.cury, 3);
}

TEST_F(Cursor, RowsAreCountedFromTheTopOfTheVisibleWindow) {
    REQUIRE_HEADLESS();
#ifndef _WIN32
    const conio_testing_console tall = {80, 25, 300, 100, 1, 1, 7};
    ASSERT_EQ(conio_testing_begin_with(&tall), 0);
    window(2, 3, 50, 20);
    EXPECT_EQ(cursor().X, 1);
    // The visible window starts at buffer row 100, so window row 3 is 100 + 3 - 1 = 102. window()
    // alone put the cursor there.
    EXPECT_EQ(cursor().Y, 102);
    EXPECT_EQ(wherey(), 1);
#endif
}

TEST_F(Cursor, ColumnsBeyond255WrapIntoTheRowInThePackedPosition) {
    REQUIRE_HEADLESS();
#ifndef _WIN32
    fresh_console({320, 25, {0, 0, 79, 24}, {0, 0}, 7});
    // Runs before the capture and the trace settings, so nothing it writes can reach the captured
    // text.
    gettextinfo(nullptr);
    SetConsoleCursorPosition(out(), {300, 5});
    testing::internal::CaptureStderr();
    conio::trace_level = 1;
    conio::trace_file = stderr;
    int x = wherex();
    int y = wherey();
    // Detached before TearDown(), since a library reset closes the trace file and that would be
    // stderr.
    conio::trace_file = nullptr;
    std::string err = testing::internal::GetCapturedStderr();
    // Packed as 5 * 256 + 300 = 1580, which unpacks to row 6, column 44; both are then counted
    // from 1.
    EXPECT_EQ(x, 44 + 1);
    EXPECT_EQ(y, 6 + 1);
    EXPECT_NE(err.find("wherexy_abs(): x 300, y 5 !! type overflow\n"), std::string::npos) << err;
#endif
}

} // namespace

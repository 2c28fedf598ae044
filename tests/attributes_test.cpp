// The attribute table, the cursor shapes handed to the console, and textmode's trace entry.
#include "console_fixture.h"

#include <conio.h>

#include <string>

using namespace fixture;

namespace {

using AttributesTest = ConsoleTest;

// Goes through the library's own report, so the tests see what a program would see, not the state
// variable they plant values in.
int current_attribute() {
    text_info ti;
    gettextinfo(&ti);
    return ti.attribute;
}

// Starting values such as 0x9F have bit 7 set, which textattr would drop, so each one is stored
// straight into the state. textcolor(12) on 0x9F gives 0x1C: background 1 stays, bit 7 goes.
// textbackground(14) uses 14 & 7 = 6, giving 0x6F.
TEST_F(AttributesTest, OperationsSetTheLowEightBitsAsTabled) {
    struct Case {
        const char *what;
        int before;
        void (*op)();
        int after;
    } cases[] = {
        {"textattr drops bit 7", 0, [] { textattr(239); }, 0x6F},
        {"textattr keeps bits 0 to 6", 0, [] { textattr(0x1234); }, 0x34},
        {"lowvideo clears intensity", 0x1F, [] { lowvideo(); }, 0x17},
        {"lowvideo clears bit 7", 0x9F, [] { lowvideo(); }, 0x17},
        {"highvideo sets intensity", 0x17, [] { highvideo(); }, 0x1F},
        {"textcolor keeps the background", 0x9F, [] { textcolor(12); }, 0x1C},
        {"textcolor takes 4 bits", 0x20, [] { textcolor(0x1F); }, 0x2F},
        {"textbackground keeps the foreground", 0x1F, [] { textbackground(14); }, 0x6F},
        {"textbackground takes 3 bits", 0x07, [] { textbackground(BLUE); }, 0x17},
    };
    gettextinfo(nullptr);
    for (const Case &c : cases) {
        conio::state.attribute = c.before;
        c.op();
        EXPECT_EQ(current_attribute(), c.after) << c.what;
    }
}

// The coloured cell and the cursor must be in place before textattr, the first conio call here.
// normvideo has to bring back all of 0x9E, bit 7 included.
TEST_F(AttributesTest, NormvideoRestoresWhatStartUpFoundUnderTheCursor) {
    put_text(6, 3, "x", 0x9E);
    SetConsoleCursorPosition(out(), {6, 3});
    textattr(0x21);
    highvideo();
    textbackground(RED);
    normvideo();
    EXPECT_EQ(current_attribute(), 0x9E);
    // The cursor is still on the planted cell, so this shows that output uses the restored
    // attribute too.
    putch('n');
    EXPECT_EQ(attr_at(6, 3), 0x9E);
}

// A hidden cursor still has size 10, as the console refuses size 0. Type 7 is no named shape and
// gives the normal one; hiding the cursor just before it proves that the call shows it again.
TEST_F(AttributesTest, CursorTypesSetShapesTheConsoleAccepts) {
    struct Case {
        int type;
        BOOL visible;
        DWORD size;
    } cases[] = {{_SOLIDCURSOR, TRUE, 100}, {_NOCURSOR, FALSE, 10}, {_NORMALCURSOR, TRUE, 10},
                 {_NOCURSOR, FALSE, 10},    {7, TRUE, 10}};
    for (const Case &c : cases) {
        _setcursortype(c.type);
        CONSOLE_CURSOR_INFO info{};
        ASSERT_TRUE(GetConsoleCursorInfo(out(), &info));
        EXPECT_EQ(info.bVisible, c.visible) << c.type;
        EXPECT_EQ(info.dwSize, c.size) << c.type;
    }
}

TEST_F(AttributesTest, TextmodeChangesNothingAndSaysSoInTheTrace) {
    const TraceFile trace;
    trace.start();
    gettextinfo(nullptr);
    textmode(C40);
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.currmode, C80);
    const std::string traced = trace.text();
    // The leading newline makes the entry start a line of its own, after at least one earlier
    // line.
    EXPECT_NE(traced.find("\ntextmode(): textmode not implemented\n"), std::string::npos)
        << traced;
}

TEST_F(AttributesTest, DelaySleeps) {
    REQUIRE_HEADLESS();
#ifndef _WIN32
    delay(250);
    EXPECT_EQ(conio_testing_slept(), 250u);
#endif
}

} // namespace

// Start-up on first use, the state record and the trace.
#include "console_fixture.h"

#include <cstdio>
#include <cstdint>
#include <cstring>

using namespace fixture;

namespace {

// Every test starts with no trace configured; a test that sets ZQCONIO clears it again.
class Startup : public ConsoleTest {
protected:
    void SetUp() override {
        // Cleared before the base set-up, so that already runs without a ZQCONIO inherited from
        // the environment.
        set_env("ZQCONIO", nullptr);
        ConsoleTest::SetUp();
    }
    // Starts the library with the trace going to a file and returns what it wrote.
    std::string trace_of(void (*run)()) {
        // Has to come before run(): the first library call in run() starts the library, and the
        // start-up lines belong to the result.
        trace.start();
        run();
        return trace.text();
    }
    TraceFile trace;
};

TEST_F(Startup, FillsTheRecordFromTheConsole) {
    DWORD n = 0;
    // Only the cell under the cursor gets 0x1E, so finding it in attribute and normattr below
    // shows that start-up took the colour from there.
    FillConsoleOutputAttribute(out(), 0x1E, 1, {5, 3}, &n);
    SetConsoleCursorPosition(out(), {5, 3});
    text_info ti;
    // A non-zero filler, so the zeros expected in the reserved fields must have been written by
    // gettextinfo().
    std::memset(&ti, 0x55, sizeof ti);
    gettextinfo(&ti);
    EXPECT_EQ(ti.winleft, 1);
    EXPECT_EQ(ti.wintop, 1);
    EXPECT_EQ(ti.winright, 80);
    EXPECT_EQ(ti.winbottom, 25);
    EXPECT_EQ(ti.attribute, 0x1E);
    EXPECT_EQ(ti.normattr, 0x1E);
    EXPECT_EQ(ti.currmode, 3);
    EXPECT_EQ(ti.screenheight, 25);
    EXPECT_EQ(ti.screenwidth, 80);
    EXPECT_EQ(ti.bufferheight, 25);
    EXPECT_EQ(ti.bufferwidth, 80);
    // The console counts from 0 and the record from 1: the cursor set at {5, 3} is reported as
    // column 6, row 4.
    EXPECT_EQ(ti.curx, 6);
    EXPECT_EQ(ti.cury, 4);
    EXPECT_EQ(ti.reserved1, 0);
    EXPECT_EQ(ti.reserved2, 0);
    EXPECT_EQ(ti.reserved3, 0);
    EXPECT_EQ(ti.reserved4, 0);
    // Seventeen four-byte fields without padding, which also lets a later test compare whole
    // records with memcmp().
    EXPECT_EQ(sizeof(text_info), 17 * 4u);
}

TEST_F(Startup, SwitchesTheInputToRawKeyEvents) {
    DWORD before = 0, after = 0;
    ASSERT_TRUE(GetConsoleMode(in(), &before));
    gettextinfo(nullptr);
    ASSERT_TRUE(GetConsoleMode(in(), &after));
    // The low five bits are processed input, line input, echo, window events and mouse events.
    // Higher bits must survive: 0x1F7 would become 0x1E0.
    EXPECT_EQ(after, before & ~0x1Fu);
}

TEST_F(Startup, WindowFarDownATallBuffer) {
    REQUIRE_HEADLESS();
#ifndef _WIN32
    const conio_testing_console tall = {80, 25, 300, 100, 6, 11, 7};
    ASSERT_EQ(conio_testing_begin_with(&tall), 0);
    text_info ti;
    gettextinfo(&ti);
    // The window's 25 rows and the buffer's 300 are reported separately.
    EXPECT_EQ(ti.screenheight, 25);
    EXPECT_EQ(ti.bufferheight, 300);
    EXPECT_EQ(ti.cury, 11);
    EXPECT_EQ(ti.curx, 6);
#endif
}

TEST_F(Startup, BadHandlesLeaveTheLibraryUnstartedAndItTriesAgain) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, INVALID_HANDLE_VALUE);
    trace.start();
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(conio::started, 0);
    // The unstarted record already says 80 columns, so winleft is what tells the states apart: 0
    // before a successful start, 1 after it.
    EXPECT_EQ(ti.winright, 80);
    EXPECT_EQ(ti.winleft, 0);
    SetStdHandle(STD_INPUT_HANDLE, input);
    gettextinfo(&ti);
    EXPECT_EQ(conio::started, 1);
    EXPECT_EQ(ti.winleft, 1);
    // One file, opened once: the first attempt's entry is still there.
    const std::string traced = trace.text();
    // The handle as the format's unsigned long holds it: 32 bits on Windows, 64 elsewhere.
    std::string bad = std::to_string(
        static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(INVALID_HANDLE_VALUE)));
    // Position 0 means that the failed attempt's line opens the trace. The leading newline in the
    // next search makes the successful start a later line of the same file.
    EXPECT_EQ(traced.find("conio_init(): Bad handles; hStdin " + bad + ", hStdout "), 0u) << traced;
    EXPECT_NE(traced.find("\nconio_init(): winright 80, winbottom 25, curx 1, cury 1"),
              std::string::npos)
        << traced;
}

TEST_F(Startup, RedirectedOutputStartsWithTheInitialRecordAndKeepsTheModes) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // Unlike the bad input handle above, an output that is no console still counts as started,
    // with the record left at its initial values.
    SetStdHandle(STD_OUTPUT_HANDLE, non_console_handle());
    DWORD before = 0, after = 0;
    GetConsoleMode(in(), &before);
    trace.start();
    text_info ti;
    gettextinfo(&ti);
    // The real handle is back before the second gettextinfo(), so an unchanged record there shows
    // that start-up did not run again.
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    GetConsoleMode(in(), &after);
    EXPECT_EQ(conio::started, 1);
    EXPECT_EQ(after, before);
    text_info initial = {0, 0, 80, 25, 7, 7, 3, 25, 80, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&ti, &initial, sizeof ti), 0);
    gettextinfo(&ti); // not tried again, though the handle is good now
    EXPECT_EQ(ti.winleft, 0);
    EXPECT_EQ(trace.text(), "conio_init(): GetConsoleScreenBufferInfo() failed; code 6\n");
}

TEST_F(Startup, TraceLinesAreTagColonMessage) {
    const std::string traced = trace_of([] {
        gotoxy(5, 11);
        window(2, 3, 40, 20);
        wherex();
    });
    // gotoxy(5, 11) is traced 0-based as 4, 10. window() also moves the cursor to its top left
    // corner, (2, 3), hence the second gotoxy_abs() line with 1, 2.
    EXPECT_EQ(traced, "conio_init(): winright 80, winbottom 25, curx 1, cury 1, max-x 80, max-y 25\n"
                     "gotoxy_abs(): x 4, y 10\n"
                     "window(): x1 2, y1 3, x2 40, y2 20\n"
                     "gotoxy_abs(): x 1, y 2\n"
                     "wherexy_abs(): x 1, y 2\n");
}

TEST_F(Startup, TraceSettings) {
    struct Case {
        const char *value;
        bool to_stderr;
    } cases[] = {{nullptr, false}, {"", false},    {"0", false},  {"-1", false},
                 {"abc", false},   {"0,x.txt", false}, {"1", true}, {"1,", true},
                 {"3 and more", true}};
    for (const Case &c : cases) {
        // Each case needs a fresh start, since a library already started does not look at the
        // setting again. The number leading the value decides: "3 and more" traces to stderr,
        // while "abc", "-1" and "0,x.txt" do not.
        restart();
        set_env("ZQCONIO", c.value);
        testing::internal::CaptureStderr();
        gettextinfo(nullptr);
        std::fflush(stderr);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("conio_init(): winright 80") == 0, c.to_stderr)
            << (c.value ? c.value : "(unset)") << ": " << err;
    }
    // Removes the file that the "0,x.txt" case names, should it exist.
    std::remove("x.txt");
}

TEST_F(Startup, SecondStartTouchesNothing) {
    gettextinfo(nullptr);
    // The library is already running here, so the new trace setting goes unread and trace_file
    // stays null.
    trace.start();
    SetConsoleCursorPosition(out(), {20, 20});
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.curx, 1); // the record is not refreshed
    EXPECT_EQ(conio::trace_file, nullptr);
}

} // namespace

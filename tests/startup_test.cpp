// Start-up on first use, the state record and the trace.
#include "console_fixture.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace fixture;

namespace {

std::string read_file(const char *path) {
    std::ifstream in(path); // text mode, as the trace is written
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every test starts with no trace configured; a test that sets ZQCONIO clears it again.
class Startup : public ConsoleTest {
protected:
    void SetUp() override {
        set_env("ZQCONIO", nullptr);
        ConsoleTest::SetUp();
    }
    void TearDown() override {
        ConsoleTest::TearDown();
        set_env("ZQCONIO", nullptr);
        std::remove(trace_path);
    }
    // Starts the library with the trace going to a file and returns what it wrote.
    std::string trace_of(void (*run)()) {
        set_env("ZQCONIO", (std::string("1,") + trace_path).c_str());
        run();
        conio::reset_for_testing(); // closes the trace file
        return read_file(trace_path);
    }
    // A file of the test's own: the tests may run at once, each in a process of its own, in
    // the same directory, and each removes its file at the end.
    const std::string trace_file = std::string("conio_startup_trace_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                   ".txt";
    const char *const trace_path = trace_file.c_str();
};

TEST_F(Startup, FillsTheRecordFromTheConsole) {
    DWORD n = 0;
    FillConsoleOutputAttribute(out(), 0x1E, 1, {5, 3}, &n);
    SetConsoleCursorPosition(out(), {5, 3});
    text_info ti;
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
    EXPECT_EQ(ti.curx, 6);
    EXPECT_EQ(ti.cury, 4);
    EXPECT_EQ(ti.reserved1, 0);
    EXPECT_EQ(ti.reserved2, 0);
    EXPECT_EQ(ti.reserved3, 0);
    EXPECT_EQ(ti.reserved4, 0);
    EXPECT_EQ(sizeof(text_info), 17 * 4u);
}

TEST_F(Startup, SwitchesTheInputToRawKeyEvents) {
    DWORD before = 0, after = 0;
    ASSERT_TRUE(GetConsoleMode(in(), &before));
    gettextinfo(nullptr);
    ASSERT_TRUE(GetConsoleMode(in(), &after));
    EXPECT_EQ(after, before & ~0x1Fu);
}

TEST_F(Startup, WindowFarDownATallBuffer) {
    REQUIRE_HEADLESS();
#ifndef _WIN32
    const conio_testing_console tall = {80, 25, 300, 100, 6, 11, 7};
    ASSERT_EQ(conio_testing_begin_with(&tall), 0);
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.screenheight, 25);
    EXPECT_EQ(ti.bufferheight, 300);
    EXPECT_EQ(ti.cury, 11);
    EXPECT_EQ(ti.curx, 6);
#endif
}

TEST_F(Startup, BadHandlesLeaveTheLibraryUnstartedAndItTriesAgain) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, INVALID_HANDLE_VALUE);
    set_env("ZQCONIO", (std::string("1,") + trace_path).c_str());
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(conio::started, 0);
    EXPECT_EQ(ti.winright, 80);
    EXPECT_EQ(ti.winleft, 0);
    SetStdHandle(STD_INPUT_HANDLE, input);
    gettextinfo(&ti);
    EXPECT_EQ(conio::started, 1);
    EXPECT_EQ(ti.winleft, 1);
    conio::reset_for_testing();
    // One file, opened once: the first attempt's entry is still there.
    std::string trace = read_file(trace_path);
    // The handle as the format's unsigned long holds it: 32 bits on Windows, 64 elsewhere.
    std::string bad = std::to_string(
        static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(INVALID_HANDLE_VALUE)));
    EXPECT_EQ(trace.find("conio_init(): Bad handles; hStdin " + bad + ", hStdout "), 0u) << trace;
    EXPECT_NE(trace.find("\nconio_init(): winright 80, winbottom 25, curx 1, cury 1"), std::string::npos)
        << trace;
}

TEST_F(Startup, RedirectedOutputStartsWithTheInitialRecordAndKeepsTheModes) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, non_console_handle());
    DWORD before = 0, after = 0;
    GetConsoleMode(in(), &before);
    set_env("ZQCONIO", (std::string("1,") + trace_path).c_str());
    text_info ti;
    gettextinfo(&ti);
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    GetConsoleMode(in(), &after);
    EXPECT_EQ(conio::started, 1);
    EXPECT_EQ(after, before);
    text_info initial = {0, 0, 80, 25, 7, 7, 3, 25, 80, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&ti, &initial, sizeof ti), 0);
    gettextinfo(&ti); // not tried again, though the handle is good now
    EXPECT_EQ(ti.winleft, 0);
    conio::reset_for_testing();
    EXPECT_EQ(read_file(trace_path), "conio_init(): GetConsoleScreenBufferInfo() failed; code 6\n");
}

TEST_F(Startup, TraceLinesAreTagColonMessage) {
    std::string trace = trace_of([] {
        gotoxy(5, 11);
        window(2, 3, 40, 20);
        wherex();
    });
    EXPECT_EQ(trace, "conio_init(): winright 80, winbottom 25, curx 1, cury 1, max-x 80, max-y 25\n"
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
        conio::reset_for_testing();
        fresh_console();
        set_env("ZQCONIO", c.value);
        testing::internal::CaptureStderr();
        gettextinfo(nullptr);
        std::fflush(stderr);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("conio_init(): winright 80") == 0, c.to_stderr)
            << (c.value ? c.value : "(unset)") << ": " << err;
    }
    std::remove("x.txt");
}

TEST_F(Startup, SecondStartTouchesNothing) {
    gettextinfo(nullptr);
    set_env("ZQCONIO", (std::string("1,") + trace_path).c_str());
    SetConsoleCursorPosition(out(), {20, 20});
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.curx, 1); // the record is not refreshed
    EXPECT_EQ(conio::trace_file, nullptr);
}

} // namespace

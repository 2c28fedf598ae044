// Key input: getch, ungetch, getche, the key test and the input flush, with key records queued
// through the platform so the same cases run against the emulation and under Wine. Under Wine a
// wait on an empty console blocks, so every case there queues the keys it reads.
#include "console_fixture.h"

#include <cstdio>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#endif

using namespace fixture;

namespace {

constexpr WORD kVkShift = 0x10;

using KeyInput = ConsoleTest;

// This stands for input that is no key. EventType says which member of the Event union is in use,
// so the two are set together.
INPUT_RECORD mouse_record() {
    INPUT_RECORD r{};
    r.EventType = MOUSE_EVENT;
    r.Event.MouseEvent.dwMousePosition = {3, 4};
    r.Event.MouseEvent.dwButtonState = 1;
    return r;
}

INPUT_RECORD focus_record() {
    INPUT_RECORD r{};
    r.EventType = FOCUS_EVENT;
    r.Event.FocusEvent.bSetFocus = TRUE;
    return r;
}

// A key without a character gives 224 and then its virtual-key code. Characters come back as
// signed values, so 0x82 is 130 - 256 = -126.
TEST_F(KeyInput, KeysBecomeCodesAndExtendedKeysTwoCodes) {
    struct Case {
        WORD vk;
        char ch;
        std::vector<int> codes;
    } cases[] = {
        {'A', 'a', {'a'}},
        {0x0D, '\r', {13}},
        {'C', 3, {3}},                                    // Ctrl+C is a key in raw mode
        {0xDE, static_cast<char>(0x82), {-126}},          // bytes above 0x7F come back negative
        {0xDE, static_cast<char>(0xFF), {-1}},
        {kVkLeft, 0, {224, kVkLeft}},
        {kVkShift, 0, {224, kVkShift}},
        {0x70, 0, {224, 0x70}},                           // F1
    };
    for (const Case &c : cases) {
        queue_key(c.vk, c.ch);
        for (int code : c.codes)
            EXPECT_EQ(getch(), code) << "vk " << c.vk;
        // A queued key is two records, down and up, and getch takes the down alone. The second
        // code of an extended key comes from the push-back slot, so it takes no further record.
        EXPECT_EQ(pending_input(), 1u) << "only the key-up is left";
        // Without this the leftover key-up would be counted in the next case's pending records.
        FlushConsoleInputBuffer(in());
    }
}

// Seven records are queued. The first getch drops three and takes z's key-down, which leaves
// three; the second drops z's key-up on its way to y.
TEST_F(KeyInput, RecordsOtherThanKeyDownsAreDropped) {
    queue_record(key_record(false, 'Q', 'q'));
    queue_record(mouse_record());
    queue_record(focus_record());
    queue_key('Z', 'z');
    queue_key('Y', 'y');
    EXPECT_EQ(getch(), 'z');
    EXPECT_EQ(pending_input(), 3u) << "z's key-up and y are still queued";
    EXPECT_EQ(getch(), 'y');
}

// A successful ungetch returns the code it was given and a refused one returns -1, leaving the
// slot as it was.
TEST_F(KeyInput, OneCodeOfPushBack) {
    queue_key('Q', 'q');
    EXPECT_EQ(ungetch('x'), 'x');
    EXPECT_EQ(ungetch('y'), -1) << "the slot is taken";
    EXPECT_EQ(getch(), 'x');
    EXPECT_EQ(pending_input(), 2u) << "the pushed-back code does not touch the console";
    EXPECT_EQ(getch(), 'q');

    // The second code of an extended key holds the slot until it is read.
    queue_key(kVkLeft, 0);
    EXPECT_EQ(getch(), 224);
    EXPECT_EQ(ungetch('k'), -1);
    EXPECT_EQ(getch(), kVkLeft);
    // A negative code is a valid one to push back, so an empty slot cannot be recognised by a
    // negative value.
    EXPECT_EQ(ungetch(-126), -126);
    EXPECT_EQ(getch(), -126);
}

// Only codes read fresh from the console are echoed. The cursor goes to column 1 after 224, to 2
// after the a, and stays there for the pushed-back b, so byte 0xFF lands in column 2.
TEST_F(KeyInput, GetcheEchoesEachKeyOnce) {
    gettextinfo(nullptr);
    queue_key(kVkLeft, 0);
    queue_key('A', 'a');
    queue_key(0xDE, static_cast<char>(0xFF));
    EXPECT_EQ(getche(), 224);
    EXPECT_EQ(static_cast<unsigned char>(char_at(0, 0)), 224u) << "224 is echoed";
    EXPECT_EQ(getche(), kVkLeft);
    EXPECT_EQ(cursor().X, 1) << "the virtual-key code is not";
    EXPECT_EQ(getche(), 'a');
    EXPECT_EQ(char_at(1, 0), 'a');
    ungetch('b');
    EXPECT_EQ(getche(), 'b');
    EXPECT_EQ(cursor().X, 2) << "a pushed-back code is not echoed";
    // The result is -1 here too, yet the key is echoed: the echo depends on whether a key was
    // read, not on the value returned.
    EXPECT_EQ(getche(), -1);
    EXPECT_EQ(static_cast<unsigned char>(char_at(2, 0)), 0xFFu) << "the key of byte 0xFF is";
    EXPECT_EQ(row_text(0, 0, 3), "\xE0" "a\xFF ");
}

TEST_F(KeyInput, GetcheEchoesNothingWhenNothingWasRead) {
    ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, non_console_handle()));
    EXPECT_EQ(getche(), -1);
    EXPECT_EQ(cursor().X, 0);
    EXPECT_EQ(char_at(0, 0), ' ');
}

// The key test only looks at the queue, and kbhit_count remembers that it has found a key. Reading
// that key takes the count back to 0, so the next test has to look again.
TEST_F(KeyInput, KeyTestKeepsEveryRecordInItsPlace) {
    gettextinfo(nullptr); // start-up; the key test itself does not start the library
    queue_record(mouse_record());
    queue_record(key_record(false, 'Q', 'q'));
    queue_key('A', 'a');
    queue_key('B', 'b');
    EXPECT_EQ(zq_kbhit(), 1);
    EXPECT_EQ(conio::kbhit_count, 1);
    EXPECT_EQ(pending_input(), 6u) << "nothing was taken";
    EXPECT_EQ(zq_kbhit(), 1) << "a confirmed key is not looked for again";
    EXPECT_EQ(conio::kbhit_count, 1);
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(conio::kbhit_count, 0);
    EXPECT_EQ(zq_kbhit(), 1) << "b, typed ahead, is still there";
    // Queued after b was confirmed but before it is read, to show that the confirmed key does not
    // disturb the order. The c is then read without a test of its own, and the count stays at 0.
    queue_key('C', 'c');
    EXPECT_EQ(getch(), 'b');
    EXPECT_EQ(getch(), 'c') << "in the order typed";
    EXPECT_EQ(conio::kbhit_count, 0);

    // Records with no key-down among them stay as well.
    FlushConsoleInputBuffer(in());
    queue_record(key_record(false, 'C', 'c'));
    queue_record(focus_record());
    EXPECT_EQ(zq_kbhit(), 0);
    EXPECT_EQ(pending_input(), 2u);
}

// There is no gettextinfo call here on purpose: zq_kbhit answers 0 until something else has
// started the library, even with a key waiting.
TEST_F(KeyInput, KeyTestBeforeStartUpSeesNothing) {
    queue_key('A', 'a');
    EXPECT_EQ(zq_kbhit(), 0);
    EXPECT_EQ(pending_input(), 2u) << "nothing was read";
    EXPECT_EQ(conio::started, 0);
}

TEST_F(KeyInput, KbhitStartsTheLibraryFirst) {
    queue_key('A', 'a');
    EXPECT_EQ(kbhit(), 1) << "as a program's first call";
    EXPECT_EQ(conio::started, 1);
    EXPECT_EQ(getch(), 'a');
}

// As with zq_kbhit, the flush neither starts the library nor touches the queue before start-up, so
// both records of the key stay.
TEST_F(KeyInput, FlushBeforeStartUpChangesNothing) {
    queue_key('A', 'a');
    conio_flush();
    EXPECT_EQ(pending_input(), 2u);
    EXPECT_EQ(conio::started, 0);
}

// The count has to be cleared along with the queue, or the next key test would report a key that
// is gone.
TEST_F(KeyInput, FlushEmptiesTheQueueAndForgetsConfirmedKeys) {
    gettextinfo(nullptr);
    queue_key('A', 'a');
    ASSERT_EQ(zq_kbhit(), 1);
    queue_key('B', 'b');
    conio_flush();
    EXPECT_EQ(pending_input(), 0u);
    EXPECT_EQ(conio::kbhit_count, 0);
    EXPECT_EQ(zq_kbhit(), 0) << "the confirmed key went with the flush";
    queue_key('C', 'c');
    EXPECT_EQ(getch(), 'c');
    EXPECT_EQ(conio::kbhit_count, 0) << "never below 0";
}

// The second getch uses up both unwanted records before it gives -1, so they are not met again.
TEST_F(KeyInput, EmptyHeadlessQueueGivesMinusOneAtOnce) {
    REQUIRE_HEADLESS(); // a real console waits for a key
    gettextinfo(nullptr);
    EXPECT_EQ(getch(), -1);
    queue_record(key_record(false, 'A', 'a'));
    queue_record(mouse_record());
    EXPECT_EQ(getch(), -1) << "nothing but dropped records";
    EXPECT_EQ(pending_input(), 0u);
}

// The console's handle is kept before the standard one is replaced, because the last check has to
// ask the real console how many records it still holds. The pushed-back code needs no console and
// is delivered first.
TEST_F(KeyInput, NoInputHandleGivesMinusOneAfterThePushBack) {
    queue_key('A', 'a');
    HANDLE console_input = in();
    ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, INVALID_HANDLE_VALUE));
    ungetch('u');
    EXPECT_EQ(getch(), 'u');
    EXPECT_EQ(getch(), -1);
    EXPECT_EQ(conio::started, 0);
    EXPECT_EQ(kbhit(), 0);
    conio_flush();
    DWORD pending = 0;
    GetNumberOfConsoleInputEvents(console_input, &pending);
    EXPECT_EQ(pending, 2u) << "the console was never reached";
}

// Standard input that is not a console, set in the process itself: a file and, on Windows, a
// pipe with text waiting in it.
TEST_F(KeyInput, InputThatIsNoConsoleGivesMinusOneAtOnce) {
    std::vector<HANDLE> inputs = {non_console_handle()};
#ifdef _WIN32
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    DWORD n = 0;
    // The pipe has bytes to offer, so -1 here means that they are not taken for keys, not that the
    // input was empty.
    WriteFile(write_end, "ab\r", 3, &n, nullptr);
    inputs.push_back(read_end);
#endif
    for (HANDLE input : inputs) {
        // Each input has to meet the library as a new program would, without the state left by the
        // one before.
        conio::reset_for_testing();
        SetStdHandle(STD_INPUT_HANDLE, input);
        EXPECT_EQ(getch(), -1);
        EXPECT_EQ(kbhit(), 0);
        EXPECT_EQ(getch(), -1);
    }
#ifdef _WIN32
    CloseHandle(read_end);
    CloseHandle(write_end);
#endif
}

#ifndef _WIN32
// Standard input that is not a console, for a program of its own: /dev/null, a pipe, a file.
TEST(KeyInputRedirected, InputThatIsNoConsoleGivesMinusOneAtOnce) {
    const std::string probe = CONIO_STDIN_PROBE;
    // The probe's own file serves as the regular file, since it is sure to exist. In the pipeline
    // the shell reports the status of the last command, which is the probe. The doubled backslash
    // leaves the \r for printf to turn into a carriage return.
    for (const std::string &command :
         {probe + " </dev/null", "printf 'ab\\r' | " + probe, probe + " <" + probe}) {
        int status = std::system((command + " >/dev/null 2>&1").c_str());
        // The exit status has a meaning only when the process ended normally, so that is tested
        // first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << command << ": status " << status;
    }
}
#endif

// Every entry of the key input, in the format of the trace.
TEST_F(KeyInput, TraceEntries) {
    const TraceFile trace;
    trace.start();
    gettextinfo(nullptr);
    queue_record(key_record(false, 'Q', 'q'));
    queue_record(mouse_record());
    queue_key('Z', 'z');
    EXPECT_EQ(getch(), 'z');
    ungetch('u');
    EXPECT_EQ(getch(), 'u');
    FlushConsoleInputBuffer(in());
    queue_record(mouse_record());
    queue_record(key_record(true, 'A', static_cast<char>(0x82), SHIFT_PRESSED));
    EXPECT_EQ(zq_kbhit(), 1);
    EXPECT_EQ(getch(), -126);
    std::istringstream traced(trace.text());
    std::vector<std::string> lines;
    // Start-up writes lines of its own, which are left out so that the key entries can be compared
    // by position.
    for (std::string line; std::getline(traced, line);)
        if (line.rfind("conio_init", 0) != 0)
            lines.push_back(line);
    const std::string expected[] = {
        "getch(): 2: key down, ASCII 122, VK 0x5A, kbhit_count 0 (time ",
        "getch(): ungot 'u'/117",
        "zq_kbhit(): 0: mouse-event",
        "zq_kbhit(): 1: key down, ASCII -126, VK 0x41, state 0x10, kbhit_count 0 (time ",
        "getch(): 1: key down, ASCII -126, VK 0x41, kbhit_count 1 (time ", // the mouse record
    };
    // This has to stop the test on a mismatch, because the loop below indexes expected by the
    // number of traced lines.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]);
        // An expected text ending in a space is followed by a time that differs from run to run.
        // What remains must be digits and a closing bracket: for "17)" the first character that is
        // no digit is at 2, the last position.
        if (expected[i].back() == ' ') {
            std::string rest = lines[i].substr(expected[i].size());
            EXPECT_TRUE(rest.size() > 1 && rest.back() == ')' &&
                        rest.find_first_not_of("0123456789") == rest.size() - 1)
                << lines[i];
        }
    }
}

} // namespace

// cscanf on the keyboard: keys queued into the console input, echo read back from the screen.
// Every scan is given a key that ends it, since a read on an empty queue waits for ever on a
// real console.
#include "console_fixture.h"

#include <conio.h>

using namespace fixture;

namespace {

using Cscanf = ConsoleTest;

constexpr char kAboveAscii = static_cast<char>(0xE9);

TEST_F(Cscanf, ReadsNumbersWithEchoAndLeavesTheEndingKeyPushedBack) {
    queue_text("12 34 56 78\r");
    long a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(cscanf("%ld %ld %ld %ld", &a, &b, &c, &d), 4);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    EXPECT_EQ(c, 56);
    EXPECT_EQ(d, 78);
    EXPECT_EQ(row_text(0, 0, 11), "12 34 56 78 ");
    // The Enter waits in the push-back slot for the next key read.
    EXPECT_TRUE(conio::ungot_pending);
    EXPECT_EQ(conio::ungot_char, '\r');
}

TEST_F(Cscanf, PushedBackKeyIsReadAgainWithoutASecondEcho) {
    queue_text("5x");
    int value = 0;
    char letter = 0;
    EXPECT_EQ(cscanf("%d", &value), 1);
    EXPECT_EQ(cscanf("%c", &letter), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(letter, 'x');
    EXPECT_EQ(row_text(0, 0, 2), "5x ");
    EXPECT_EQ(cursor().X, 2);
}

TEST_F(Cscanf, KeyAboveAsciiEndsTheInput) {
    int a = 0, b = 0, c = 0;
    queue_key(0, kAboveAscii);
    EXPECT_EQ(cscanf("%d", &a), -1);
    EXPECT_EQ(char_at(0, 0), kAboveAscii); // echoed all the same

    queue_text("1 2 ");
    queue_key(0, kAboveAscii);
    EXPECT_EQ(cscanf("%d%d%d", &a, &b, &c), 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 0);
}

TEST_F(Cscanf, TrailingSpaceWaitsForAKeyThatIsNoWhitespace) {
    queue_text("7 \r \rx");
    int value = 0;
    EXPECT_EQ(cscanf("%d ", &value), 1);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(conio::ungot_pending);
    EXPECT_EQ(conio::ungot_char, 'x');
}

// An extended key is no character: neither echoed nor scanned, in each key convention.
TEST_F(Cscanf, ExtendedKeysAreNeitherEchoedNorScanned) {
    queue_text("7");
    queue_key(kVkLeft, 0, ENHANCED_KEY);
    queue_key(0x70, 0); // F1
    queue_text("x");
    int value = 0;
    char code = 0;
    EXPECT_EQ(cscanf("%d%c", &value, &code), 2);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(code, 'x');
    EXPECT_EQ(row_text(0, 0, 2), "7x ");
    EXPECT_FALSE(conio::ungot_pending) << "no second code left behind";
}

// "Ana" typed with Shift for the capital: the Shift key-down is an extended key too.
TEST_F(Cscanf, ACapitalTypedWithShiftStoresTheNameAlone) {
    queue_key(0x10, 0, SHIFT_PRESSED);
    queue_text("Ana\r");
    char name[16] = "";
    EXPECT_EQ(cscanf("%s", name), 1);
    EXPECT_STREQ(name, "Ana");
    EXPECT_EQ(row_text(0, 0, 3), "Ana ") << "nothing echoed before the name";
}

TEST_F(Cscanf, TracesEveryKeyReadAndPushedBack) {
    const TraceFile trace;
    trace.start();
    queue_text("4 ");
    int value = 0;
    EXPECT_EQ(cscanf("%d", &value), 1);
    const std::string text = trace.text();
    const size_t first = text.find("_scan_getche(): '4'/52\n");
    const size_t second = text.find("_scan_getche(): ' '/32\n");
    const size_t back = text.find("_scan_ungetch(): ' '/32\n");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, back);
    EXPECT_NE(back, std::string::npos) << text;
}

} // namespace

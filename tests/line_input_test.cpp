// Line input: cgets with keys queued through the platform, its echo read back from the cells.
#include "console_fixture.h"

#include <cstring>

using namespace fixture;

namespace {

using LineInput = ConsoleTest;

// A buffer for cgets of a given capacity, with guard bytes after the capacity + 2 it needs.
struct LineBuffer {
    // Every byte starts as 'G', so the text has no terminating null until cgets writes one.
    // Capacity 200 needs the cast to fit in a char, and cgets has to take that byte as unsigned.
    explicit LineBuffer(int capacity) : bytes(static_cast<std::size_t>(capacity) + 2 + kGuard, 'G') {
        bytes[0] = static_cast<char>(capacity);
    }
    char *read() { return cgets(bytes.data()); }
    // Stops at the first null, so call it only after a read() that stored one.
    std::string text() const { return std::string(bytes.data() + 2); }
    // Without the unsigned cast, a count of 254 would come out as -2 where char is signed.
    int count() const { return static_cast<unsigned char>(bytes[1]); }
    bool guard_intact() const {
        return std::string(bytes.end() - kGuard, bytes.end()) == std::string(kGuard, 'G');
    }
    static constexpr std::size_t kGuard = 16;
    std::vector<char> bytes;
};

TEST_F(LineInput, EchoesAndStoresTheLineWithoutTheEnter) {
    gotoxy(5, 3);
    queue_text("hello\r");
    LineBuffer line(20);
    EXPECT_EQ(line.read(), line.bytes.data() + 2);
    EXPECT_EQ(line.text(), "hello");
    EXPECT_EQ(line.count(), 5);
    // gotoxy counts from 1 and row_text from 0: column 5, row 3 is cell 4 of row 2, and cell 9
    // shows that the Enter left no mark.
    EXPECT_EQ(row_text(2, 4, 9), "hello ");
    EXPECT_EQ(cursor().X, 9) << "Enter moves nothing";
    EXPECT_EQ(cursor().Y, 2);

    queue_text("\r");
    LineBuffer empty(20);
    empty.read();
    EXPECT_EQ(empty.text(), "");
    EXPECT_EQ(empty.count(), 0);
}

TEST_F(LineInput, NullBufferReadsNothing) {
    queue_text("x");
    EXPECT_EQ(cgets(nullptr), nullptr);
    // The key's down and up records are both still queued.
    EXPECT_EQ(pending_input(), 2u);
}

TEST_F(LineInput, StoresAtMostCapacityLessOneCharacters) {
    // The capacity includes the terminating null, so 49 stores 48 characters and 1 stores none.
    // Capacities of 128 and more would turn negative if read as signed.
    struct Case {
        int capacity;
        int typed;
        int stored;
    } cases[] = {{49, 60, 48}, {0, 5, 0}, {1, 5, 0}, {2, 5, 1}, {128, 140, 127}, {200, 210, 199},
                 {255, 260, 254}};
    for (const Case &c : cases) {
        // The cursor and queue checks below count from the origin and from an empty queue, so no
        // case may inherit the last one's state.
        restart();
        std::string typed;
        for (int i = 0; i < c.typed; ++i)
            typed += static_cast<char>('a' + i % 26);
        queue_text(typed + "\r");
        LineBuffer line(c.capacity);
        line.read();
        if (c.capacity > 0) {
            EXPECT_EQ(line.text(), typed.substr(0, static_cast<std::size_t>(c.stored)))
                << c.capacity;
        }
        EXPECT_EQ(line.count(), c.stored) << c.capacity;
        EXPECT_TRUE(line.guard_intact()) << c.capacity;
        // Only what was stored was echoed.
        EXPECT_EQ(cursor().X, c.stored % kWidth) << c.capacity;
        // With 80 columns, 199 echoed characters end at column 39 of row 2.
        EXPECT_EQ(cursor().Y, c.stored / kWidth) << c.capacity;
        // The one record left is the Enter's key-up, as the line ends on its key-down.
        EXPECT_EQ(pending_input(), 1u) << "keys past the limit are still read " << c.capacity;
    }
}

TEST_F(LineInput, BackspaceRubsOutTheLastCharacter) {
    queue_text("\babc\bd\r");
    LineBuffer line(20);
    line.read();
    EXPECT_EQ(line.text(), "abd");
    EXPECT_EQ(line.count(), 3);
    EXPECT_EQ(row_text(0, 0, 3), "abd ");
    EXPECT_EQ(cursor().X, 3);

    restart();
    // Nothing is typed after the backspace, so the blank it leaves stays visible.
    queue_text("abc\b");
    queue_text("\r");
    LineBuffer rubbed(20);
    rubbed.read();
    EXPECT_EQ(rubbed.text(), "ab");
    EXPECT_EQ(char_at(2, 0), ' ') << "the rubbed-out cell is blank";
    EXPECT_EQ(cursor().X, 2);
}

TEST_F(LineInput, BackspaceStopsAtTheStartColumnOfAWrappedRow) {
    window(1, 1, 10, 5);
    gotoxy(3, 1); // the input starts in column 3 of a window 10 columns wide
    // "abcdefgh" fills cells 2 to 9 of the first row and "ijkl" starts the second, leaving the
    // cursor at cell 4. Two backspaces bring it to cell 2, the start column, and the other four do
    // nothing, so 10 of 12 characters remain.
    queue_text("abcdefghijkl\b\b\b\b\b\b\r");
    LineBuffer line(40);
    line.read();
    EXPECT_EQ(line.text(), "abcdefghij");
    EXPECT_EQ(line.count(), 10);
    EXPECT_EQ(row_text(0, 0, 10), "  abcdefgh ");
    EXPECT_EQ(row_text(1, 0, 4), "ij   ");
    EXPECT_EQ(cursor().X, 2);
    EXPECT_EQ(cursor().Y, 1);
}

TEST_F(LineInput, ExtendedKeysAreOneKeyAndTheLeftArrowRubsOut) {
    queue_key(kVkLeft, 0); // nothing to rub out yet
    queue_text("ab");
    queue_key(kVkLeft, 0);
    queue_key(0x10, 0, SHIFT_PRESSED); // Shift alone, as before a capital letter
    queue_key('C', 'C', SHIFT_PRESSED);
    // If the second code of an extended key were taken as a character, it would show up in the
    // text and the count.
    queue_key(0x24, 0);                // Home
    queue_key(0x70, 0);                // F1
    queue_key(0x11, 0, LEFT_CTRL_PRESSED);
    queue_key(0xDE, static_cast<char>(0x82));
    queue_key(0xDE, static_cast<char>(0xFF)); // the code -1 of a real key is a character
    queue_text("\r");
    LineBuffer line(20);
    line.read();
    EXPECT_EQ(line.text(), "aC\x82\xFF");
    EXPECT_EQ(line.count(), 4);
    EXPECT_EQ(row_text(0, 0, 4), "aC\x82\xFF ");
    EXPECT_EQ(cursor().X, 4);
}

TEST_F(LineInput, InputThatCanGiveNothingMoreEndsTheLine) {
    ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, non_console_handle()));
    // The pushed-back character is still delivered; the read after it fails and ends the line,
    // which is returned as usual and not as null.
    ungetch('x');
    LineBuffer line(20);
    EXPECT_EQ(line.read(), line.bytes.data() + 2);
    EXPECT_EQ(line.text(), "x");
    EXPECT_EQ(line.count(), 1);
    EXPECT_EQ(char_at(0, 0), 'x');
}

TEST_F(LineInput, LineEndsWhenTheHeadlessQueueRunsDry) {
    REQUIRE_HEADLESS(); // a real console waits for the Enter
    queue_text("ab");
    LineBuffer line(20);
    line.read();
    EXPECT_EQ(line.text(), "ab");
    EXPECT_EQ(line.count(), 2);
}

} // namespace

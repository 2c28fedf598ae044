// The three key conventions, for every key of the PC keyboard's table and the keys around it,
// through key records queued on the console, so the cases run against the emulation and under
// Wine. This file is built with CONIO_DOS: getch, kbhit, cgets and cscanf here are the DOS
// form; _getch and its kin the C runtime's names; the default convention is read through the
// library's own key reader.
#define CONIO_DOS
#include "console_fixture.h"

#include "keyboard.h"

#include <cstdio>
#include <functional>

using namespace fixture;

namespace {

using KeyConventions = ConsoleTest;

constexpr DWORD S = SHIFT_PRESSED, C = LEFT_CTRL_PRESSED, A = LEFT_ALT_PRESSED, E = ENHANCED_KEY;
constexpr WORD kVkShift = 0x10, kVkCtrl = 0x11, kVkAlt = 0x12;

struct Key {
    std::string what;
    WORD vk;
    char ch;
    DWORD state;
    std::vector<int> standard, dos, runtime;
};

// The PC keyboard's codes, as the keyboard's documentation lists them, written out here on
// their own rather than taken from the library.
std::vector<Key> table_keys() {
    std::vector<Key> keys;
    auto fkey = [&](int n, WORD vk, int plain, int shift, int ctrl, int alt) {
        const std::string name = "F" + std::to_string(n);
        keys.push_back({name, vk, 0, 0, {224, vk}, {0, plain}, {0, plain}});
        keys.push_back({"Shift+" + name, vk, 0, S, {224, vk}, {0, shift}, {0, shift}});
        keys.push_back({"Ctrl+" + name, vk, 0, C, {224, vk}, {0, ctrl}, {0, ctrl}});
        keys.push_back({"Alt+" + name, vk, 0, A, {224, vk}, {0, alt}, {0, alt}});
    };
    for (int i = 0; i < 10; ++i)
        fkey(i + 1, static_cast<WORD>(0x70 + i), 59 + i, 84 + i, 94 + i, 104 + i);
    fkey(11, 0x7A, 133, 135, 137, 139);
    fkey(12, 0x7B, 134, 136, 138, 140);

    struct Grey {
        const char *name;
        WORD vk;
        int plain, ctrl, alt;
    } grey[] = {{"Home", 0x24, 71, 119, 151},   {"Up", 0x26, 72, 141, 152},
                {"PgUp", 0x21, 73, 132, 153},   {"Left", 0x25, 75, 115, 155},
                {"Right", 0x27, 77, 116, 157},  {"End", 0x23, 79, 117, 159},
                {"Down", 0x28, 80, 145, 160},   {"PgDn", 0x22, 81, 118, 161},
                {"Ins", 0x2D, 82, 146, 162},    {"Del", 0x2E, 83, 147, 163}};
    for (const Grey &g : grey) {
        const std::string name = g.name;
        keys.push_back({name, g.vk, 0, E, {224, g.vk}, {0, g.plain}, {0xE0, g.plain}});
        keys.push_back({"Shift+" + name, g.vk, 0, S | E, {224, g.vk}, {0, g.plain}, {0xE0, g.plain}});
        keys.push_back({"Ctrl+" + name, g.vk, 0, C | E, {224, g.vk}, {0, g.ctrl}, {0xE0, g.ctrl}});
        keys.push_back({"Alt+" + name, g.vk, 0, A | E, {224, g.vk}, {0, g.alt}, {0xE0, g.alt}});
        // The keypad's key of the same code, Num Lock off: no grey key, so the runtime leads
        // with 0.
        keys.push_back({"keypad " + name, g.vk, 0, 0, {224, g.vk}, {0, g.plain}, {0, g.plain}});
    }

    keys.push_back({"Tab", 0x09, '\t', 0, {9}, {9}, {9}});
    keys.push_back({"Shift+Tab", 0x09, '\t', S, {9}, {0, 15}, {0, 15}});
    keys.push_back({"Ctrl+Tab", 0x09, '\t', C, {9}, {0, 148}, {0, 148}});
    keys.push_back({"Alt+Tab", 0x09, '\t', A, {9}, {9}, {9}});

    const char *rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const int first[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) {
            const char letter = rows[r][i];
            const char lower = static_cast<char>(letter - 'A' + 'a');
            const int code = first[r] + i;
            keys.push_back({std::string("Alt+") + letter, static_cast<WORD>(letter), lower, A,
                            {lower}, {0, code}, {0, code}});
        }
    for (int d = 0; d < 10; ++d) {
        const char digit = static_cast<char>('0' + d);
        const int code = d == 0 ? 129 : 119 + d;
        keys.push_back({std::string("Alt+") + digit, static_cast<WORD>(digit), digit, A, {digit},
                        {0, code}, {0, code}});
    }
    keys.push_back({"Alt+-", 0xBD, '-', A, {'-'}, {0, 130}, {0, 130}});
    keys.push_back({"Alt+=", 0xBB, '=', A, {'='}, {0, 131}, {0, 131}});
    keys.push_back({"Alt+Backspace", 0x08, '\b', A, {8}, {0, 14}, {0, 14}});
    keys.push_back({"Alt+Enter", 0x0D, '\r', A, {13}, {0, 28}, {0, 28}});
    return keys;
}

// The keys around the table: characters, Ctrl+letters, AltGr, modifiers alone and keys that
// have neither a code nor a character.
std::vector<Key> other_keys() {
    constexpr DWORD kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
    return {
        {"a", 'A', 'a', 0, {'a'}, {'a'}, {'a'}},
        {"Shift+a", 'A', 'A', S, {'A'}, {'A'}, {'A'}},
        {"Enter", 0x0D, '\r', 0, {13}, {13}, {13}},
        {"Esc", 0x1B, 27, 0, {27}, {27}, {27}},
        {"Backspace", 0x08, '\b', 0, {8}, {8}, {8}},
        {"Ctrl+C", 'C', 3, C, {3}, {3}, {3}},
        {"Ctrl+Z", 'Z', 26, C, {26}, {26}, {26}},
        {"Alt+;", 0xBA, ';', A, {';'}, {';'}, {';'}},
        {"AltGr+Q", 'Q', '@', kAltGr, {'@'}, {'@'}, {'@'}},
        {"AltGr+E", 'E', static_cast<char>(0xEE), kAltGr, {-18}, {-18}, {0xEE}},
        {"byte 0x82", 0xDE, static_cast<char>(0x82), 0, {-126}, {-126}, {130}},
        {"Shift alone", kVkShift, 0, S, {224, kVkShift}, {}, {}},
        {"Ctrl alone", kVkCtrl, 0, C, {224, kVkCtrl}, {}, {}},
        {"Alt alone", kVkAlt, 0, A, {224, kVkAlt}, {}, {}},
        {"Caps Lock", 0x14, 0, CAPSLOCK_ON, {224, 0x14}, {}, {}},
        {"Num Lock", 0x90, 0, NUMLOCK_ON | E, {224, 0x90}, {}, {}},
        {"left Windows key", 0x5B, 0, E, {224, 0x5B}, {}, {}},
        {"right Windows key", 0x5C, 0, E, {224, 0x5C}, {}, {}},
        {"Apps key", 0x5D, 0, E, {224, 0x5D}, {}, {}},
        {"keypad 5, Num Lock off", 0x0C, 0, 0, {224, 0x0C}, {}, {}},
    };
}

int standard_getch() {
    int code = -1;
    conio::read_key(code, conio::key_form::standard);
    return code;
}

// Each convention's getch, fed the key and then 'z', reads the key's codes and then the 'z'.
void expect_codes(const std::vector<Key> &keys) {
    struct Convention {
        const char *name;
        std::function<int()> read;
        std::vector<int> Key::*codes;
    } conventions[] = {{"default", standard_getch, &Key::standard},
                       {"DOS", [] { return getch(); }, &Key::dos},
                       {"runtime", [] { return _getch(); }, &Key::runtime}};
    for (const Convention &c : conventions)
        for (const Key &key : keys) {
            restart();
            // Ctrl+C queued with processed input on would be the interrupt on a console.
            DWORD mode = 0;
            GetConsoleMode(in(), &mode);
            SetConsoleMode(in(), mode & ~ENABLE_PROCESSED_INPUT);
            queue_key(key.vk, key.ch, key.state);
            queue_key('Z', 'z');
            std::vector<int> read;
            for (std::size_t i = 0; i <= (key.*c.codes).size(); ++i)
                read.push_back(c.read());
            std::vector<int> expected = key.*c.codes;
            expected.push_back('z');
            EXPECT_EQ(read, expected) << c.name << ": " << key.what;
        }
}

TEST_F(KeyConventions, EveryKeyOfThePcTableGivesItsCodes) { expect_codes(table_keys()); }

TEST_F(KeyConventions, CharactersAltGrAndKeysWithoutACode) { expect_codes(other_keys()); }

TEST_F(KeyConventions, ModifierKeysAloneDoNotMakeTheKeyTestTrue) {
    for (WORD vk : {kVkShift, kVkCtrl, kVkAlt, WORD{0x14}, WORD{0x5B}}) {
        restart();
        queue_key(vk, 0, vk == kVkShift ? S : vk == kVkCtrl ? C : vk == kVkAlt ? A : 0);
        EXPECT_EQ(kbhit(), 0) << vk;
        EXPECT_EQ(zq_kbhit(), 0) << vk;
        EXPECT_EQ(_kbhit(), 0) << vk;
        EXPECT_EQ(pending_input(), 2u) << "the key test takes nothing";
        queue_key('A', 'a', 0);
        EXPECT_EQ(kbhit(), 1);
        EXPECT_EQ(_kbhit(), 1);
        EXPECT_EQ(getch(), 'a');
    }
}

TEST_F(KeyConventions, KeyTestKeepsTypeAheadInEveryForm) {
    std::function<int()> tests[] = {[] { return kbhit(); }, [] { return _kbhit(); },
                                    [] { return conio::key_test(conio::key_form::standard); }};
    for (const auto &key_test : tests) {
        restart();
        gettextinfo(nullptr);
        queue_key(kVkShift, 0, S);
        queue_key('A', 'A', S);
        queue_key('B', 'b');
        queue_key(0x70, 0); // F1
        EXPECT_EQ(key_test(), 1);
        EXPECT_EQ(key_test(), 1);
        EXPECT_EQ(pending_input(), 8u) << "nothing was taken";
        EXPECT_EQ(getch(), 'A');
        EXPECT_EQ(key_test(), 1);
        EXPECT_EQ(getch(), 'b');
        EXPECT_EQ(key_test(), 1);
        EXPECT_EQ(getch(), 0);
        EXPECT_EQ(getch(), 59);
        EXPECT_EQ(key_test(), 0);
    }
}

TEST_F(KeyConventions, KeyTestCountsTheSecondCodeAndAPushedBackKeyAsWaiting) {
    queue_key(0x70, 0);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(kbhit(), 1) << "59 waits";
    EXPECT_EQ(ungetch('x'), -1) << "the slot holds 59";
    EXPECT_EQ(getch(), 59);
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(_ungetch('y'), 'y');
    EXPECT_EQ(_kbhit(), 1);
    EXPECT_EQ(_ungetch('z'), -1);
    EXPECT_EQ(_getch(), 'y');
}

TEST_F(KeyConventions, KeyTestForgetsAKeyAnotherReaderTook) {
    gettextinfo(nullptr);
    queue_key('A', 'a');
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(conio::kbhit_count, 1);
    FlushConsoleInputBuffer(in()); // as a read of standard input would take it
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(conio::kbhit_count, 0);
}

// Start-up in the DOS form and through the runtime's names keeps the program's input mode; the
// library's key reads have it raw while they read and give it back.
TEST_F(KeyConventions, InputIsRawOnlyWhileTheLibraryReadsKeys) {
    DWORD program = 0;
    ASSERT_TRUE(GetConsoleMode(in(), &program));
    ASSERT_EQ(program & 0x07, 0x07u) << "processed, line and echo input at first";
    std::function<void()> first_calls[] = {[] { clrscr(); }, [] { _cputs(""); },
                                           [] { gettextinfo(nullptr); }};
    for (const auto &first : first_calls) {
        restart();
        first();
        DWORD mode = 0;
        ASSERT_TRUE(GetConsoleMode(in(), &mode));
        EXPECT_EQ(mode, program) << "start-up left the mode as it was";
        queue_key(0x70, 0);
        queue_key('A', 'a');
        queue_text("x\r");
        EXPECT_EQ(getch(), 0);
        EXPECT_EQ(getch(), 59);
        EXPECT_EQ(kbhit(), 1);
        EXPECT_EQ(_getch(), 'a');
        char line[8] = {5};
        EXPECT_STREQ(cgets(line), "x");
        ASSERT_TRUE(GetConsoleMode(in(), &mode));
        EXPECT_EQ(mode, program) << "every read gave the mode back";
    }
}

TEST_F(KeyConventions, CgetsTakesTheDosLeftArrowAsARubOut) {
    queue_key(kVkShift, 0, S);
    queue_text("Abc");
    queue_key(0x25, 0, E); // Left
    queue_key(0x70, 0);    // F1, passed over
    queue_text("d\r");
    char line[12] = {10};
    EXPECT_STREQ(cgets(line), "Abd");
    EXPECT_EQ(line[1], 3);
    EXPECT_EQ(row_text(0, 0, 3), "Abd ");
}

TEST_F(KeyConventions, CscanfOfANameTypedWithShiftInEachForm) {
    std::function<int(char *)> scans[] = {[](char *s) { return cscanf("%s", s); },
                                          [](char *s) { return _cscanf("%s", s); }};
    for (const auto &scan : scans) {
        restart();
        queue_key(kVkShift, 0, S);
        queue_text("Ana");
        queue_key(0x25, 0, E); // an extended key inside the word: neither echoed nor stored
        queue_text("\r");
        char name[16] = "";
        EXPECT_EQ(scan(name), 1);
        EXPECT_STREQ(name, "Ana");
        EXPECT_EQ(row_text(0, 0, 3), "Ana ");
    }
}

// The runtime's output goes to the console cursor in the console's attribute, over the whole
// buffer, whatever the library's window and attribute.
TEST_F(KeyConventions, RuntimeOutputWritesAtTheConsoleCursor) {
    window(10, 5, 30, 10);
    textattr(0x1E);
    ASSERT_TRUE(SetConsoleTextAttribute(out(), 0x2F));
    ASSERT_TRUE(SetConsoleCursorPosition(out(), {70, 2}));
    EXPECT_EQ(_cputs("ab\bc\nd"), 0);
    EXPECT_EQ(row_text(2, 70, 72), "ac ");
    EXPECT_EQ(attr_at(70, 2), 0x2F);
    EXPECT_EQ(char_at(0, 3), 'd');
    EXPECT_EQ(cursor().X, 1);
    EXPECT_EQ(cursor().Y, 3);
    EXPECT_EQ(_cprintf("%d-%s", 42, "x"), 4);
    EXPECT_EQ(_putch('!'), '!');
    EXPECT_EQ(row_text(3, 0, 6), "d42-x! ");
    EXPECT_EQ(attr_at(5, 3), 0x2F);
    EXPECT_EQ(cursor().X, 6);
    EXPECT_EQ(_cputs(nullptr), -1);
    EXPECT_EQ(_cprintf(nullptr), -1);
}

TEST_F(KeyConventions, RuntimeLineInputTakesUpToTheCountGiven) {
    ASSERT_TRUE(SetConsoleCursorPosition(out(), {3, 1}));
    queue_text("ab\bcde\r");
    char line[3 + 3] = {3};
    EXPECT_EQ(_cgets(line), line + 2);
    EXPECT_STREQ(line + 2, "acd") << "three characters end the line";
    EXPECT_EQ(line[1], 3);
    EXPECT_EQ(row_text(1, 3, 6), "acd ");
    EXPECT_EQ(_getch(), 'e') << "the rest is still queued";
    FlushConsoleInputBuffer(in());

    queue_text("12 x");
    int value = 0;
    EXPECT_EQ(_cscanf("%d", &value), 1);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(_getche(), ' ') << "pushed back, not echoed again";
    EXPECT_EQ(_getche(), 'x');
    EXPECT_EQ(row_text(1, 3, 9), "acd12 x");
}

// Backspace rubs out across the row's start when the echo has wrapped, as a console's line
// editing does.
TEST_F(KeyConventions, RuntimeLineInputRubsOutAcrossAWrap) {
    ASSERT_TRUE(SetConsoleCursorPosition(out(), {78, 1}));
    queue_text("abc\b\bx\r");
    char line[3 + 10] = {10};
    EXPECT_STREQ(_cgets(line), "ax");
    EXPECT_EQ(row_text(1, 78, 79), "ax");
    EXPECT_EQ(row_text(2, 0, 1), "  ");
    EXPECT_EQ(cursor().X, 0);
    EXPECT_EQ(cursor().Y, 2);
}

#ifdef _WIN32
// Standard input between the library's key reads, on a console: a DOS-form program clears the
// screen, reads lines with fgets and scanf through the console's own line editing (echo in
// place, Backspace, Enter), and then reads keys with getch.
TEST_F(KeyConventions, StandardInputReadsLinesBetweenKeyReads) {
    clrscr();
    queue_text("Anx\bn\r");
    char line[32] = "";
    ASSERT_NE(std::fgets(line, sizeof line, stdin), nullptr);
    EXPECT_STREQ(line, "Ann\n");
    EXPECT_EQ(row_text(0, 0, 3), "Ann ") << "echoed at the cursor, the x rubbed out";
    queue_text("42\r");
    int number = 0;
    EXPECT_EQ(std::scanf("%d", &number), 1);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(row_text(1, 0, 2), "42 ");
    // The line's end that scanf left in the stream is the stream's, not the console's.
    queue_key(0x26, 0, E); // Up
    queue_text("q");
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 72);
    EXPECT_EQ(getch(), 'q');
    std::clearerr(stdin);
}
#endif

} // namespace

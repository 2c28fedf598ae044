// The key decoder: terminal bytes in, the records a Windows console queues out. Records are
// checked for their shape (modifier downs, key down and up, modifier ups) and then written as
// one short word per keystroke: the virtual-key code in hex, the character ('c', or #hex for
// a control character) and the key's control-key state (S Shift, C left Ctrl, A left Alt,
// E enhanced), e.g. "41'A'/S" for a capital A.
#include "key_decoder.h"
#include "keystrokes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using wincon::COORD;
using wincon::DWORD;
using wincon::INPUT_RECORD;
using wincon::KeyDecoder;
using wincon::WORD;

namespace {

// The virtual-key code comes first, then the character if there is one, then the flags after a
// slash. Only the four state bits named below are written, so a lock key or a right-hand modifier
// in the state would not show in the word.
std::string word(const wincon::KEY_EVENT_RECORD &k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02X", k.wVirtualKeyCode);
    std::string s = buf;
    // Code page bytes such as 0x82 must stay positive. As a signed char the value would be
    // negative and %02X would print it with leading F digits.
    unsigned char c = static_cast<unsigned char>(k.uChar.AsciiChar);
    // Printable ASCII is quoted; 0x7F and the bytes above it take the hex form as well, as in
    // 08#7F. A character of 0 adds nothing, so F1 is just "70".
    if (c >= 0x20 && c < 0x7F) {
        s += '\'';
        s += static_cast<char>(c);
        s += '\'';
    } else if (c != 0) {
        std::snprintf(buf, sizeof buf, "#%02X", c);
        s += buf;
    }
    std::string flags;
    DWORD st = k.dwControlKeyState;
    // The order is fixed, and expected strings have to follow it: state 0x11A is 0x10 + 0x08 +
    // 0x02 + 0x100 and reads "/SCAE".
    if (st & wincon::SHIFT_PRESSED) flags += 'S';
    if (st & wincon::LEFT_CTRL_PRESSED) flags += 'C';
    if (st & wincon::LEFT_ALT_PRESSED) flags += 'A';
    if (st & wincon::ENHANCED_KEY) flags += 'E';
    if (!flags.empty())
        s += "/" + flags;
    return s;
}

// The keystrokes of the records, then "BAD@i (what)" where record i breaks the shape Windows
// gives them.
std::string keystrokes(const std::vector<INPUT_RECORD> &r) {
    // A modifier's own key-down does not become a word; it shows only in the flags of the key it
    // accompanies.
    const key_shape::Keystrokes found = key_shape::keystrokes(r);
    std::string result;
    auto add = [&result](const std::string &item) {
        if (!result.empty())
            result += ' ';
        result += item;
    };
    for (const wincon::KEY_EVENT_RECORD &down : found.downs)
        add(word(down));
    // The mark goes into the compared string itself, so a test whose keys are right still fails
    // when the records around them are misshapen.
    if (found.bad)
        add("BAD@" + std::to_string(found.bad_at) + " (" + found.bad + ")");
    return result;
}

// The time is an argument, so the tests play out pauses by choosing numbers and never sleep. The
// length is passed along with the pointer, which lets a NUL byte through.
void feed(KeyDecoder &d, std::string_view bytes, std::uint64_t now,
          std::vector<INPUT_RECORD> &out) {
    d.feed(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), now, out);
}

// All bytes at once, then a long pause, so a lone Esc is delivered and unfinished input ends.
std::string decode(std::string_view bytes, KeyDecoder::Options options = {}) {
    // A new decoder for each call keeps a half-read sequence or an open paste from reaching the
    // next case.
    KeyDecoder d(options);
    std::vector<INPUT_RECORD> out;
    feed(d, bytes, 0, out);
    // This is far beyond both pauses the tests below pin down, 50 for a lone Esc and 500 for an
    // unfinished sequence.
    d.tick(1000000, out);
    return keystrokes(out);
}

// Both members are views and own nothing, so a string built at run time must outlive the call that
// uses it. A plain literal ends at its first NUL, which is why the NUL case is written with the sv
// suffix.
struct Case {
    std::string_view bytes;
    std::string_view keys;
};

void expect_cases(const std::vector<Case> &cases, KeyDecoder::Options options = {}) {
    for (const Case &c : cases)
        EXPECT_EQ(decode(c.bytes, options), c.keys) << "bytes: " << testing::PrintToString(std::string(c.bytes));
}

using namespace std::string_view_literals;

// The code names the key and the state says how it was struck: ';' and ':' are both BA, and only
// the second carries Shift. The character is quoted as it is, so the apostrophe's word is DE'''.
TEST(KeyDecoder, TypedCharactersUseTheUsLayoutsKeys) {
    expect_cases({
        {"a", "41'a'"},
        {"Z", "5A'Z'/S"},
        {"07", "30'0' 37'7'"},
        {"!@#$%^&*()", "31'!'/S 32'@'/S 33'#'/S 34'$'/S 35'%'/S 36'^'/S 37'&'/S 38'*'/S "
                       "39'('/S 30')'/S"},
        {" ;:=+,<-_", "20' ' BA';' BA':'/S BB'=' BB'+'/S BC',' BC'<'/S BD'-' BD'_'/S"},
        {"./?`~[{", "BE'.' BF'/' BF'?'/S C0'`' C0'~'/S DB'[' DB'{'/S"},
        {"\\|]}'\"", "DC'\\' DC'|'/S DD']' DD'}'/S DE''' DE'\"'/S"},
    });
}

// Characters outside ASCII have no key on the US layout, so they arrive with key code 00 and their
// code page byte. A well-formed character that the code page lacks gives one question mark however
// many bytes it has, while bytes that cannot form a character give one each: the emoji's four
// bytes make one, the surrogate's three make three.
TEST(KeyDecoder, Utf8BecomesCodePage437OrQuestionMark) {
    expect_cases({
        {"\xC3\xA9", "00#82"},             // é
        {"\xC3\xBC\xE2\x96\x88", "00#81 00#DB"}, // ü █
        {"\xE2\x82\xAC", "00'?'"},         // € is not in the code page
        {"\xF0\x9F\x98\x80", "00'?'"},     // nor is an emoji
        {"\x80", "00'?'"},                 // a lone continuation byte
        {"\xC0\xAF", "00'?' 00'?'"},       // overlong form
        {"\xED\xA0\x80", "00'?' 00'?' 00'?'"}, // a surrogate
        {"\xC3(", "00'?' 39'('/S"},        // broken off, the next byte counts on its own
        {"\xE2\x82", "00'?'"},             // broken off by the pause
    });
    // With UTF-8 off the bytes are taken as code page bytes already. The same 0x82 would be a
    // stray continuation byte with it on and come out as a question mark.
    KeyDecoder::Options bytes;
    bytes.utf8 = false;
    expect_cases({{"\x82\xDB", "00#82 00#DB"}}, bytes);
}

// A byte from 0x01 to 0x1A is Ctrl with the letter 0x40 above it, so 0x03 is key 43, unless it has
// a key of its own as Tab and Enter do. CR and LF both give Enter with character 0D. 0x1E and 0x1F
// also carry Shift, because ^ and _ are the shifted 6 and minus keys.
TEST(KeyDecoder, ControlBytesAreTheirKeys) {
    expect_cases({
        {"\r", "0D#0D"},
        {"\n", "0D#0D"},
        {"\t", "09#09"},
        {"\x7F", "08#08"},
        {"\x08", "08#7F/C"}, // Ctrl+Backspace
        {"\x1B", "1B#1B"},
        {"\x01\x04\x03\x1A", "41#01/C 44#04/C 43#03/C 5A#1A/C"},
        {"\0"sv, "20' '/C"},
        {"\x1C\x1D\x1E\x1F", "DC#1C/C DD#1D/C 36#1E/SC BD#1F/SC"},
    });
    // The erase option names the byte that is plain Backspace, and the other of the pair becomes
    // Ctrl+Backspace. Setting it to 0x08 therefore swaps the two results of the default case.
    KeyDecoder::Options caret_h;
    caret_h.erase = 0x08;
    expect_cases({{"\x08\x7F", "08#08 08#7F/C"}}, caret_h);
    KeyDecoder::Options disabled; // VERASE switched off: the usual bytes, and 0x00 stays Ctrl+Space
    disabled.erase = 0;
    expect_cases({{"\x7F\x08"sv, "08#08 08#7F/C"}, {"\0"sv, "20' '/C"}}, disabled);
}

// Cursor and editing keys carry the enhanced flag in whichever form they come, function keys do
// not. On the keypad only the slash and Enter have it, as on a PC keyboard. The numbers before the
// tilde are no unbroken run: F5 is 15 but F6 is 17, and F10 is 21 but F11 is 23, so a code cannot
// be worked out by one subtraction.
TEST(KeyDecoder, CursorEditingAndFunctionKeysInEveryForm) {
    expect_cases({
        {"\x1B[A\x1B[B\x1B[C\x1B[D", "26/E 28/E 27/E 25/E"},
        {"\x1BOA\x1BOB\x1BOC\x1BOD", "26/E 28/E 27/E 25/E"},
        {"\x1B[H\x1B[F\x1BOH\x1BOF", "24/E 23/E 24/E 23/E"},
        {"\x1B[1~\x1B[4~\x1B[7~\x1B[8~", "24/E 23/E 24/E 23/E"},
        {"\x1B[2~\x1B[3~\x1B[5~\x1B[6~", "2D/E 2E/E 21/E 22/E"},
        {"\x1B[E\x1BOE", "0C 0C"},
        {"\x1BOP\x1BOQ\x1BOR\x1BOS", "70 71 72 73"},
        {"\x1B[11~\x1B[12~\x1B[13~\x1B[14~", "70 71 72 73"},
        {"\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E", "70 71 72 73 74"},
        {"\x1B[15~\x1B[17~\x1B[18~\x1B[19~", "74 75 76 77"},
        {"\x1B[20~\x1B[21~\x1B[23~\x1B[24~", "78 79 7A 7B"},
        {"\x1B[Z", "09#09/S"},
        {"\x1BOp\x1BOy\x1BOj\x1BOo\x1BOM", "60'0' 69'9' 6A'*' 6F'/'/E 0D#0D/E"},
    });
}

// The xterm parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 6 is 1 + 5, Shift
// and Ctrl, and 9 is 1 + 8, Meta, which is delivered as Alt. The rxvt forms put the modifier in
// the last byte instead: $ is Shift, ^ is Ctrl, @ is both, and a lower-case letter marks a
// modified cursor key.
TEST(KeyDecoder, ModifiersOfXtermAndRxvt) {
    expect_cases({
        {"\x1B[1;2A", "26/SE"},
        {"\x1B[1;3D", "25/AE"},
        {"\x1B[1;5C", "27/CE"},
        {"\x1B[1;6H", "24/SCE"},
        {"\x1B[1;7F", "23/CAE"},
        {"\x1B[1;8B", "28/SCAE"},
        {"\x1B[1;9A", "26/AE"}, // Meta
        {"\x1B[3;5~", "2E/CE"},
        {"\x1B[15;2~\x1B[24;8~", "74/S 7B/SCA"},
        {"\x1B[1;5P\x1B[1;3S", "70/C 73/A"},
        {"\x1BO2P", "70/S"},
        {"\x1B[7$\x1B[3^\x1B[2@", "24/SE 2E/CE 2D/SCE"},
        {"\x1B[a\x1BOb", "26/SE 28/CE"},
    });
}

// Two Escs in a row are settled by what follows. Before a sequence the first one is Alt, so ESC
// ESC [ A is Alt+Up. Before a plain x the first is the Esc key and the second is the x's Alt. If
// nothing follows before the pause, both are Esc keys.
TEST(KeyDecoder, EscBeforeAKeyIsAlt) {
    // Some literals are split after \x1B because a following hex digit such as a or A would be
    // read as part of the escape.
    expect_cases({
        {"\x1B" "a", "41'a'/A"},
        {"\x1B" "A", "41'A'/SA"},
        {"\x1B\r", "0D#0D/A"},
        {"\x1B\x7F", "08#08/A"},
        {"\x1B\x01", "41/CA"}, // Ctrl and Alt type no character
        {"\x1B\xC3\xA9", "00#82/A"},
        {"\x1B\x1B[A", "26/AE"},
        {"\x1B\x1BOP", "70/A"},
        {"\x1B\x1B" "x", "1B#1B 58'x'/A"},
        {"\x1B\x1B", "1B#1B 1B#1B"},
        // A lone introducer after the pause is Alt with its key.
        {"\x1B[", "DB'['/A"},
        {"\x1BO", "4F'O'/SA"},
        {"\x1B]", "DD']'/A"},
        {"\x1BP", "50'P'/SA"},
        {"\x1B\x1B[", "1B#1B DB'['/A"},
    });
}

// Modifiers go down in the order Shift, Alt, Ctrl and come up in reverse, around the key itself.
// Programs that watch the modifier keys' own records depend on that nesting.
TEST(KeyDecoder, RecordsCarryScanCodesAndModifiersInWindowsOrder) {
    struct Rec {
        bool down;
        WORD vk, scan;
        unsigned char ch;
        DWORD state;
        bool operator==(const Rec &) const = default;
    };
    // No tick follows the feed, so this also shows that a complete key is delivered at once,
    // without waiting for a pause.
    auto records = [](std::string_view bytes) {
        KeyDecoder d;
        std::vector<INPUT_RECORD> out;
        feed(d, bytes, 0, out);
        std::vector<Rec> recs;
        for (const INPUT_RECORD &r : out) {
            const auto &k = r.Event.KeyEvent;
            recs.push_back({k.bKeyDown != 0, k.wVirtualKeyCode, k.wVirtualScanCode,
                            static_cast<unsigned char>(k.uChar.AsciiChar), k.dwControlKeyState});
        }
        return recs;
    };
    using std::vector;
    EXPECT_EQ(records("A"), (vector<Rec>{{true, 0x10, 0x2A, 0, 0x10},
                                         {true, 0x41, 0x1E, 'A', 0x10},
                                         {false, 0x41, 0x1E, 'A', 0x10},
                                         {false, 0x10, 0x2A, 0, 0}}));
    // Each state is the one after its event: 0x10 with Shift down, 0x12 once Alt joins, 0x1A once
    // Ctrl does, and 0x11A on the arrow, whose enhanced bit is its own. On the way up a modifier's
    // bit is already gone from its own key-up record, which leaves 0 at the end.
    EXPECT_EQ(records("\x1B[1;8A"), (vector<Rec>{{true, 0x10, 0x2A, 0, 0x10},
                                                 {true, 0x12, 0x38, 0, 0x12},
                                                 {true, 0x11, 0x1D, 0, 0x1A},
                                                 {true, 0x26, 0x48, 0, 0x11A},
                                                 {false, 0x26, 0x48, 0, 0x11A},
                                                 {false, 0x11, 0x1D, 0, 0x12},
                                                 {false, 0x12, 0x38, 0, 0x10},
                                                 {false, 0x10, 0x2A, 0, 0}}));
    EXPECT_EQ(records("\x1B[24~\r"), (vector<Rec>{{true, 0x7B, 0x58, 0, 0},
                                                  {false, 0x7B, 0x58, 0, 0},
                                                  {true, 0x0D, 0x1C, 0x0D, 0},
                                                  {false, 0x0D, 0x1C, 0x0D, 0}}));
}

// The pause is 50 and its end counts as passed: an Esc fed at 1000 is still held at 1049 and
// delivered at 1050. Once it is out there is no deadline, so a host has nothing left to wake up
// for.
TEST(KeyDecoder, LoneEscWaitsForThePause) {
    KeyDecoder d;
    std::vector<INPUT_RECORD> out;
    EXPECT_EQ(d.deadline(), std::nullopt);
    feed(d, "\x1B", 1000, out);
    EXPECT_EQ(d.deadline(), 1050u);
    d.tick(1049, out);
    EXPECT_TRUE(out.empty());
    d.tick(1050, out);
    EXPECT_EQ(keystrokes(out), "1B#1B");
    EXPECT_EQ(d.deadline(), std::nullopt);

    // A key within the pause makes Alt with it; a key after it (even unticked) is its own.
    out.clear();
    feed(d, "\x1B", 2000, out);
    feed(d, "a", 2030, out);
    feed(d, "\x1B", 3000, out);
    feed(d, "a", 3060, out);
    EXPECT_EQ(keystrokes(out), "41'a'/A 1B#1B 41'a'");
}

// The second piece comes 10 later, inside the 50 pause, so an Esc left at the end of the first
// piece must still join its sequence. The splits also fall between the two bytes of the é and
// between CR and LF, which must stay one character and one Enter.
TEST(KeyDecoder, SequencesSplitAcrossReadsStillDecode) {
    const std::string_view whole = "\x1B[1;5A\x1B[200~\xC3\xA9\r\n\x1B[201~\x1BOQ";
    for (std::size_t split = 0; split <= whole.size(); ++split) {
        KeyDecoder d;
        std::vector<INPUT_RECORD> out;
        feed(d, whole.substr(0, split), 0, out);
        feed(d, whole.substr(split), 10, out);
        EXPECT_EQ(keystrokes(out), "26/CE 00#82 0D#0D 71") << "split at " << split;
        EXPECT_EQ(d.deadline(), std::nullopt);
    }
}

// The x behind each sequence shows that the decoder swallowed exactly the sequence and is back to
// reading keys.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    // The long run of digits checks that neither the length nor the size of a number makes the
    // decoder give up early and type the rest.
    const std::string long_csi = "\x1B[" + std::string(1000, '1') + ";5Ax";
    expect_cases({
        {"\x1B[99~x", "58'x'"},
        {"\x1B[?1049hx", "58'x'"},
        {"\x1BOzx", "58'x'"},
        {"\x1B[[Zx", "58'x'"},
        {"\x1B]0;title\x07x", "58'x'"},
        {"\x1B]11;rgb:0000/0000/0000\x1B\\x", "58'x'"},
        {"\x1BP1$r0m\x1B\\x", "58'x'"},
        {"\x1B]junk\x18x", "58'x'"},
        {"\x1B]junk\x1B[Ax", "26/E 58'x'"},
        {"\x1B[1;2;3;4;5;6Ax", "58'x'"},
        {"\x1B[5A\x1B[1;999Ax", "58'x'"},
        {"\x1B[97;1:3ux", "58'x'"},
        {"\x1B[?1u\x1B[?2026;2$yx", "58'x'"},
        {"\x1B[I\x1B[Ox", "58'x'"},
        {"\x1B[M !!x", "58'x'"},
        {"\x1B[<0;10;5Mx", "58'x'"},
        {"\x1B[201~x", "58'x'"},
        {long_csi, "58'x'"},
        // A byte that cannot belong to the sequence ends it and counts on its own.
        {"\x1B[1;5\rx", "0D#0D 58'x'"},
        {"\x1B[1\x1B[B", "28/E"},
    });
}

// A sequence that has begun gets 500, ten times the pause of a lone Esc. At 499 the final A still
// completes Ctrl+Up. In the second half the title string is given up at 1500, and the feed at 1600
// notices that without a tick, so its bytes are typed.
TEST(KeyDecoder, UnfinishedSequenceIsDroppedAfterTheLongerPause) {
    KeyDecoder d;
    std::vector<INPUT_RECORD> out;
    feed(d, "\x1B[1;5", 0, out);
    EXPECT_EQ(d.deadline(), 500u);
    d.tick(499, out);
    feed(d, "A", 499, out);
    EXPECT_EQ(keystrokes(out), "26/CE");
    out.clear();
    feed(d, "\x1B]0;ti", 1000, out);
    feed(d, "tleA", 1600, out);
    EXPECT_EQ(keystrokes(out), "54't' 4C'l' 45'e' 41'A'/S");
}

// CR LF counts as one Enter, while CR CR is two and a lone LF is one. A start of the end marker
// that breaks off, as in ESC [ 20 x, is typed without its Esc. The Up arrow in the last case shows
// that the end marker restores normal decoding.
TEST(KeyDecoder, BracketedPasteArrivesAsTypedText) {
    expect_cases({
        {"\x1B[200~Hi\r\nyou\n\x1B[201~", "48'H'/S 49'i' 0D#0D 59'y' 4F'o' 55'u' 0D#0D"},
        {"\x1B[200~a\rb\r\r\x1B[201~", "41'a' 0D#0D 42'b' 0D#0D 0D#0D"},
        // Sequences inside are text; an Esc inside is not typed.
        {"\x1B[200~a\x1B[Ab\x1B[20x\x1B\x1B[201~", "41'a' DB'[' 41'A'/S 42'b' DB'[' 32'2' 30'0' 58'x'"},
        {"\x1B[200~\xC3\xA9\t\x1B[201~\x1B[A", "00#82 09#09 26/E"},
    });
}

// ESC [ 20 could still become the end marker, so it is held back until the pause, then typed
// without its Esc. The arrow afterwards is a key again, which shows that the pause closed the
// paste too.
TEST(KeyDecoder, PasteWithoutItsEndEndsAfterThePause) {
    KeyDecoder d;
    std::vector<INPUT_RECORD> out;
    feed(d, "\x1B[200~ab\x1B[20", 0, out);
    EXPECT_EQ(d.deadline(), 500u);
    d.tick(500, out);
    feed(d, "\x1B[A", 600, out);
    EXPECT_EQ(keystrokes(out), "41'a' 42'b' DB'[' 32'2' 30'0' 26/E");
}

// One feed of 600 bytes has to give 600 keystrokes, with no limit on how many records a single
// call may add.
TEST(KeyDecoder, NonBracketedPasteIsWhole) {
    std::string text;
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        text += "ab\r";
        expected += std::string(i ? " " : "") + "41'a' 42'b' 0D#0D";
    }
    EXPECT_EQ(decode(text), expected);
}

// Reports give the row first and count from 1, the COORD has the column in X and counts from 0:
// 12;40 becomes X 39, Y 11. Taking a report also clears it, so a second take finds none.
TEST(KeyDecoder, CursorReportsAreTakenOutForTheHost) {
    KeyDecoder d;
    std::vector<INPUT_RECORD> out;
    feed(d, "a\x1B[12;40Rb", 0, out);
    EXPECT_EQ(keystrokes(out), "41'a' 42'b'");
    std::optional<COORD> report = d.take_cursor_report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->X, 39);
    EXPECT_EQ(report->Y, 11);
    EXPECT_FALSE(d.take_cursor_report());

    // Row 1, column 2 reads like Shift+F3: a report only when one was asked for.
    out.clear();
    feed(d, "\x1B[1;2R", 0, out);
    EXPECT_EQ(keystrokes(out), "72/S");
    EXPECT_FALSE(d.take_cursor_report());
    d.expect_cursor_report();
    feed(d, "\x1B[1;2R", 0, out);
    report = d.take_cursor_report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->X, 1);
    EXPECT_EQ(report->Y, 0);
    feed(d, "\x1B[1;2R", 0, out); // the question was answered
    d.expect_cursor_report();
    d.expect_cursor_report(false); // and this one withdrawn
    // The form with the question mark cannot be a key, so it is a report even though none is
    // awaited, while 1;5R beside it is Ctrl+F3.
    feed(d, "\x1B[1;5R\x1B[?3;4;1R", 0, out);
    // The output was not cleared after the first Shift+F3, so that key is still at the front; the
    // awaited report in between added nothing.
    EXPECT_EQ(keystrokes(out), "72/S 72/S 72/C");
    report = d.take_cursor_report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->X, 3);
    EXPECT_EQ(report->Y, 2);
}

// A terminal answers questions in order, so device attributes arriving without a report mean that
// no report is coming. That reply, not a time-out, ends the wait.
TEST(KeyDecoder, AnAwaitedCursorReportStaysAwaitedUntilTheDeviceAttributes) {
    KeyDecoder d;
    std::vector<INPUT_RECORD> out;
    // Asked, and the time-out has long passed: a report that comes now is still a report.
    d.expect_cursor_report();
    feed(d, "x", 0, out);
    feed(d, "\x1B[1;5R\x1B[?1;2c", 60'000, out);
    EXPECT_EQ(keystrokes(out), "58'x'");
    EXPECT_TRUE(d.take_cursor_report());
    // Device attributes without the report: the terminal does not answer it, and Ctrl+F3 is a
    // key again.
    out.clear();
    d.expect_cursor_report();
    feed(d, "\x1B[?62;22c\x1B[1;5R", 0, out);
    EXPECT_EQ(keystrokes(out), "72/C");
    EXPECT_FALSE(d.take_cursor_report());
}

// A mode's reply counts when the terminal knows the mode, whether or not it is switched on: 1, 2
// and 4 all show the feature, 0 does not. The k fed behind the replies proves that none of their
// bytes was typed.
TEST(KeyDecoder, ModeAndSettingRepliesShowTheFeaturesNeverKeys) {
    struct FeatureCase {
        const char *replies;
        bool synchronized, bracketed_paste, cursor_shape;
    } cases[] = {
        {"", false, false, false},
        {"\x1B[?2026;2$y\x1B[?2004;1$y\x1BP1$r2 q\x1B\\", true, true, true},
        // Not recognised (0), the setting refused (0 $ r), other modes: nothing.
        {"\x1B[?2026;0$y\x1B[?2004;0$y\x1BP0$r\x1B\\\x1B[?1049;1$y", false, false, false},
        {"\x1B[?2026;4$y\x1BP1$r0 q\x07", true, false, true},
    };
    for (const FeatureCase &c : cases) {
        KeyDecoder d;
        std::vector<INPUT_RECORD> out;
        feed(d, std::string(c.replies) + "k", 0, out);
        EXPECT_EQ(keystrokes(out), "4B'k'") << c.replies;
        EXPECT_EQ(d.features().synchronized, c.synchronized) << c.replies;
        EXPECT_EQ(d.features().bracketed_paste, c.bracketed_paste) << c.replies;
        EXPECT_EQ(d.features().cursor_shape, c.cursor_shape) << c.replies;
    }
}

// Both the primary reply, with a question mark, and the secondary one, with a greater-than sign,
// set the same flag, and taking it clears it.
TEST(KeyDecoder, DeviceAttributesAreTakenOutForTheHost) {
    KeyDecoder d;
    std::vector<INPUT_RECORD> out;
    EXPECT_FALSE(d.take_device_attributes());
    feed(d, "\x1B[?62;22c", 0, out);
    EXPECT_TRUE(d.take_device_attributes());
    EXPECT_FALSE(d.take_device_attributes());
    feed(d, "\x1B[>1;10;0cq", 0, out);
    EXPECT_TRUE(d.take_device_attributes());
    EXPECT_EQ(keystrokes(out), "51'q'");
}

} // namespace

// The renderer: console model in, terminal bytes out. Most cases compare the exact bytes of a
// frame; the replay test feeds whole sessions of frames into a real terminal emulator (tmux) and
// compares its screen with the model.
#include "cp437.h"
#include "renderer.h"
#include "screen_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wincon {
namespace {

Renderer::Options plain_options() {
    Renderer::Options options;
    options.synchronized = false;
    return options;
}

// A console model of its own size shown on a terminal of the same size, and the renderer
// between them. The cursor is hidden unless a test shows it, so frames hold cells alone. Every
// cell starts cleared by an operation, as after clrscr, unless the scene is to start untouched.
struct Scene {
    Scene(int width, int height, Renderer::Options options = plain_options(),
          bool cleared = true)
        : screen(width, height, 7), renderer(options) {
        renderer.resize(width, height);
        window = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
        if (cleared)
            screen.fill_chars({0, 0}, ' ', static_cast<DWORD>(width * height));
    }

    std::string frame() {
        std::string out;
        renderer.render(screen, window, cursor, cursor_info, out);
        return out;
    }
    void put(int x, int y, char ch, WORD attr = 7) {
        screen.put_char(x, y, ch);
        screen.put_attr(x, y, attr);
    }
    void text(int x, int y, const std::string &s, WORD attr = 7) {
        for (char ch : s)
            put(x++, y, ch, attr);
    }

    ScreenBuffer screen;
    Renderer renderer;
    SMALL_RECT window{};
    COORD cursor{0, 0};
    CONSOLE_CURSOR_INFO cursor_info{25, FALSE};
};

TEST(Renderer, FirstFrameDrawsEveryCellLaterFramesOnlyChangesAndNothingWhenUnchanged) {
    Scene scene(3, 2);
    scene.text(0, 0, "abc");
    scene.text(0, 1, "def");
    // Every cell unknown: all drawn; after the last column the cursor waits to wrap, so the
    // next row is reached by CR LF; the bottom-right cell is written with auto-wrap off.
    const std::string full = "\x1b[?25l\x1b[H\x1b[mabc\r\nde\x1b[?7lf\x1b[?7h";
    EXPECT_EQ(scene.frame(), full);
    EXPECT_EQ(scene.frame(), "");

    scene.put(2, 0, 'C');
    // From the pending wrap at (2,1) only moves that set the column are safe; going home and
    // rewriting "ab" is shorter than CSI 1;3 H.
    EXPECT_EQ(scene.frame(), "\x1b[HabC");
    scene.put(1, 1, 'E');
    EXPECT_EQ(scene.frame(), "\r\ndE"); // CR LF and rewriting 'd' beat CR LF CSI C
    // Unchanged bytes with changed bits the terminal cannot draw send nothing.
    scene.screen.put_attr(0, 0, 0x0307);
    EXPECT_EQ(scene.frame(), "");

    scene.renderer.invalidate();
    EXPECT_EQ(scene.frame(), "\x1b[?25l\x1b[H\x1b[mabC\r\ndE\x1b[?7lf\x1b[?7h");
    scene.renderer.resize(3, 2);
    EXPECT_EQ(scene.frame(), "\x1b[?25l\x1b[H\x1b[mabC\r\ndE\x1b[?7lf\x1b[?7h");
}

TEST(Renderer, MapsEveryColourAndAttributeBitToItsSgr) {
    struct Case {
        WORD attr;
        const char *sgr;
    };
    const Case cases[] = {
        // Foregrounds on black, black explicit: DOS blue is bit 0, red bit 2; light grey on
        // black alone is the terminal's default colours.
        {0x00, "\x1b[30;40m"}, {0x01, "\x1b[34;40m"}, {0x02, "\x1b[32;40m"},
        {0x03, "\x1b[36;40m"}, {0x04, "\x1b[31;40m"}, {0x05, "\x1b[35;40m"},
        {0x06, "\x1b[33;40m"}, {0x07, ""},             {0x08, "\x1b[90;40m"},
        {0x09, "\x1b[94;40m"}, {0x0A, "\x1b[92;40m"}, {0x0B, "\x1b[96;40m"},
        {0x0C, "\x1b[91;40m"}, {0x0D, "\x1b[95;40m"}, {0x0E, "\x1b[93;40m"},
        {0x0F, "\x1b[97;40m"},
        // Backgrounds under light grey, which is itself there; bit 7 the bright ones.
        {0x17, "\x1b[37;44m"}, {0x27, "\x1b[37;42m"}, {0x37, "\x1b[37;46m"},
        {0x47, "\x1b[37;41m"}, {0x57, "\x1b[37;45m"}, {0x67, "\x1b[37;43m"},
        {0x77, "\x1b[37;47m"}, {0x87, "\x1b[37;100m"}, {0x97, "\x1b[37;104m"},
        {0xA7, "\x1b[37;102m"}, {0xB7, "\x1b[37;106m"}, {0xC7, "\x1b[37;101m"},
        {0xD7, "\x1b[37;105m"}, {0xE7, "\x1b[37;103m"}, {0xF7, "\x1b[37;107m"},
        // Both, and the bits beyond the colours.
        {0x1F, "\x1b[97;44m"}, {0x4E, "\x1b[93;41m"}, {0x70, "\x1b[30;47m"},
        {0x8007, "\x1b[4m"}, {0x4007, "\x1b[7m"}, {0xC01F, "\x1b[4;7;97;44m"},
        {0x800F, "\x1b[4;97;40m"}, {0x4000, "\x1b[7;30;40m"},
        {0x2307, ""}, // leading/trailing-byte and grid bits are not drawn
    };
    for (const Case &c : cases) {
        Scene scene(4, 1);
        scene.frame();
        scene.put(0, 0, 'A', c.attr);
        EXPECT_EQ(scene.frame(), std::string("\r") + c.sgr + "A") << "attribute " << std::hex
                                                                  << c.attr;
    }
}

TEST(Renderer, ChangesColourBySgrOfTheChangesOrByResetWhicheverIsShorter) {
    struct Case {
        WORD from, to;
        const char *sgr;
    };
    const Case cases[] = {
        {0x1F, 0x07, "\x1b[m"},        // reset beats 39;49
        {0x1E, 0x1F, "\x1b[97m"},      // one change beats 0;97;44
        {0x8007, 0x0007, "\x1b[m"},    // reset beats 24
        {0x8001, 0x0001, "\x1b[24m"},  // 24 beats 0;34
        {0x4017, 0x0017, "\x1b[27m"},  // 27 beats 0;37;44
        {0x17, 0x71, "\x1b[34;47m"},   // both colours
        {0x9C, 0x1C, "\x1b[44m"},      // bright background back to normal
        {0x01, 0x17, "\x1b[37;44m"},   // the changes beat 0;37;44
        {0x07, 0x0F, "\x1b[97;40m"},   // out of the default colours: both explicit
        {0x0F, 0x07, "\x1b[m"},        // back into them
        {0x0F, 0x0E, "\x1b[93m"},      // black stays explicit
        {0x17, 0x0F, "\x1b[97;40m"},   // a black background is 40, never the default
        {0x0E, 0x0E, ""},              // same attribute: nothing between the cells
    };
    for (const Case &c : cases) {
        Scene scene(3, 1);
        scene.put(0, 0, 'A', c.from);
        scene.put(1, 0, 'B', c.to);
        std::string out = scene.frame();
        EXPECT_NE(out.find(std::string("A") + c.sgr + "B"), std::string::npos)
            << std::hex << c.from << " -> " << c.to << ": " << out;
    }
}

TEST(Renderer, MovesTheCursorTheShortestWay) {
    struct Case {
        COORD from, to;
        const char *bytes;
    };
    const Case cases[] = {
        {{10, 5}, {11, 5}, "\x1b[C"},         {{10, 5}, {12, 5}, "\x1b[2C"},
        {{10, 5}, {9, 5}, "\b"},              {{10, 5}, {7, 5}, "\b\b\b"},
        {{10, 5}, {2, 5}, "\x1b[8D"},         {{10, 5}, {0, 5}, "\r"},
        {{10, 5}, {0, 6}, "\r\n"},            {{10, 5}, {0, 7}, "\r\n\n"},     
        {{10, 5}, {0, 9}, "\x1b[10H"},       {{10, 5}, {3, 6}, "\x1b[7;4H"}, // ties: absolute
        {{10, 5}, {0, 15}, "\x1b[16H"},       {{10, 5}, {10, 4}, "\x1b[A"},
        {{10, 5}, {10, 7}, "\x1b[2B"},        {{10, 5}, {11, 6}, "\x1b[B\x1b[C"},
        {{10, 5}, {1, 6}, "\r\n\x1b[C"},      {{10, 5}, {0, 0}, "\x1b[H"},
        {{10, 5}, {40, 20}, "\x1b[21;41H"},   {{10, 5}, {79, 24}, "\x1b[25;80H"},
    };
    Scene scene(80, 25);
    scene.cursor_info.bVisible = TRUE;
    scene.frame();
    for (const Case &c : cases) {
        scene.cursor = c.from;
        scene.frame();
        scene.cursor = c.to;
        // A cursor that only moves needs no synchronized output and no hiding.
        EXPECT_EQ(scene.frame(), c.bytes)
            << "(" << c.from.X << "," << c.from.Y << ") -> (" << c.to.X << "," << c.to.Y << ")";
    }
}

TEST(Renderer, RewritesTheCellsInBetweenOnlyWhenThatIsShorterThanAMove) {
    Scene scene(20, 3);
    scene.text(0, 0, "..........");
    scene.text(0, 1, ".......", 7);
    scene.text(3, 1, "xx", 0x1F);
    scene.frame();
    scene.put(2, 0, 'A');
    scene.put(5, 0, 'B');
    EXPECT_EQ(scene.frame(), "\x1b[H..A..B"); // ".." beats CSI 1;3 H and CSI 2 C
    scene.put(2, 1, 'A');
    scene.put(5, 1, 'B');
    // Rewriting "xx" would need two colour changes: the move is shorter.
    EXPECT_EQ(scene.frame(), "\r\n..A\x1b[2CB");
}

TEST(Renderer, ErasesARunOfBlanksOnTheDefaultBackgroundWhereThatIsShorter) {
    Scene scene(30, 2);
    scene.text(0, 0, std::string(30, '#'));
    scene.text(0, 1, std::string(30, '#'));
    scene.frame();
    // Twelve blanks in the middle of the row: ECH, then a move over them, beats twelve
    // spaces. The pen goes back to the default colours, which erased cells show.
    scene.text(5, 0, std::string(12, ' '));
    scene.put(4, 0, '*', 0x1F);
    EXPECT_EQ(scene.frame(), "\x1b[1;5H\x1b[97;44m*\x1b[m\x1b[12X");
    EXPECT_EQ(scene.frame(), "");
    // Eight are written (ECH and the move would cost as much), from where ECH left the cursor.
    scene.text(20, 0, std::string(8, ' '));
    EXPECT_EQ(scene.frame(), "\x1b[15C        ");
    // At the end of the row no move over them follows: five blanks are erased.
    scene.text(25, 1, std::string(5, ' '));
    EXPECT_EQ(scene.frame(), "\x1b[B\b\b\b\x1b[5X");
    // Blanks on black in another foreground (black is explicit there), on a background,
    // underscored or reversed look otherwise: written.
    for (WORD attr : {WORD{0x0E}, WORD{0x00}, WORD{0x17}, WORD{0x8007}, WORD{0x4007}}) {
        scene.text(0, 1, std::string(20, ' '), attr);
        std::string out = scene.frame();
        EXPECT_EQ(out.find('X'), std::string::npos) << std::hex << attr << ": " << out;
        EXPECT_NE(out.find(std::string(20, ' ')), std::string::npos) << std::hex << attr;
    }
}

TEST(Renderer, OnATerminalThatErasesInColourErasesBlanksOnAnyBackground) {
    Renderer::Options options = plain_options();
    options.erase_in_colour = true;
    Scene scene(30, 2, options);
    scene.text(0, 0, std::string(30, '#'));
    scene.text(0, 1, std::string(30, '#'));
    scene.frame();
    // Blanks on black in yellow, then on blue: the pen takes their background (keeping its
    // foreground, which erased cells do not show), ECH erases them.
    scene.text(5, 0, std::string(12, ' '), 0x0E);
    EXPECT_EQ(scene.frame(), "\x1b[1;6H\x1b[93;40m\x1b[12X");
    scene.text(10, 1, std::string(20, ' '), 0x17);
    EXPECT_EQ(scene.frame(), "\x1b[2;11H\x1b[44m\x1b[20X");
    EXPECT_EQ(scene.frame(), "");
    // A run ends where the attribute changes; underscored or reversed blanks are written.
    scene.text(0, 1, std::string(10, ' '), 0x1F);
    scene.text(10, 1, std::string(10, ' '), 0x2F);
    EXPECT_EQ(scene.frame(), "\r\x1b[97m \x1b[9X\x1b[9C\x1b[42m \x1b[9X");
    for (WORD attr : {WORD{0x8007}, WORD{0x4007}}) {
        scene.text(0, 1, std::string(20, ' '), attr);
        std::string out = scene.frame();
        EXPECT_EQ(out.find('X'), std::string::npos) << std::hex << attr << ": " << out;
    }
}

TEST(Renderer, KnowsWhichTerminalsEraseInColour) {
    for (const char *term : {"xterm", "xterm-256color", "rxvt-unicode-256color", "linux"})
        EXPECT_TRUE(Renderer::erases_in_colour(term)) << term;
    for (const char *term : {"tmux-256color", "screen", "vt100", "xterm-color", "dumb", ""})
        EXPECT_FALSE(Renderer::erases_in_colour(term)) << term;
    EXPECT_FALSE(Renderer::erases_in_colour(nullptr));
}

TEST(Renderer, DrawsEveryCellAnOperationReachedAndNoOtherKeepingTheTerminalsEarlierText) {
    Scene scene(20, 4, plain_options(), false);
    // Two cells of a row: only they are drawn; the untouched cell between two of them is
    // moved over, never rewritten, though rewriting it would be shorter.
    scene.put(5, 0, 'a');
    scene.put(7, 0, 'b');
    scene.put(15, 0, 'c');
    EXPECT_EQ(scene.frame(), "\x1b[?25l\x1b[1;6H\x1b[ma\x1b[Cb\x1b[7Cc");
    // Cells filled with what the model already holds are drawn all the same, once; a run of
    // blanks is erased no further than the fill reached.
    scene.screen.fill_chars({2, 1}, ' ', 3);
    scene.screen.fill_attrs({0, 2}, 7, 12);
    EXPECT_EQ(scene.frame(), "\x1b[2;3H   \r\n\x1b[12X");
    scene.screen.fill_chars({2, 1}, ' ', 3);
    EXPECT_EQ(scene.frame(), "");
    // A scroll draws the cells it moves into (the untouched one's blank too) and those it
    // fills, not the rest of the rows.
    scene.screen.scroll({5, 0, 7, 0}, {0, 0, 19, 3}, 5, 3, Cell{'.', 7});
    EXPECT_EQ(scene.frame(), "\x1b[1;6H...\x1b[4;6Ha b");
    // A full repaint: the reached cells again, still no others.
    scene.renderer.invalidate();
    EXPECT_EQ(scene.frame(), "\x1b[?25l\x1b[1;6H\x1b[m...\x1b[7Cc\x1b[2;3H   "
                             "\r\n\x1b[12X\x1b[4;6Ha b");
}

TEST(Renderer, AfterTheLastColumnUsesOnlyMovesThatSetTheColumn) {
    Scene scene(80, 25);
    scene.frame();
    scene.put(79, 3, 'X');
    scene.put(0, 4, 'Y');
    EXPECT_EQ(scene.frame(), "\x1b[4;80HX\r\nY");
    scene.put(79, 3, 'Z');
    EXPECT_EQ(scene.frame(), "\x1b[4;80HZ");
    // Pending wrap at (79,3): a relative move left would start from a column terminals
    // disagree on, so the column is set outright.
    scene.put(77, 3, 'W');
    EXPECT_EQ(scene.frame(), "\x1b[78GW");
    scene.put(79, 3, 'V');
    scene.frame();
    scene.put(1, 3, 'U');
    EXPECT_EQ(scene.frame(), "\r U"); // CR and rewriting one blank
    // A cursor shown where a wrap is pending is placed there outright.
    scene.put(79, 3, 'T');
    scene.frame();
    scene.cursor = {79, 3};
    scene.cursor_info.bVisible = TRUE;
    EXPECT_EQ(scene.frame(), "\x1b[80G\x1b[4 q\x1b[?25h");
}

TEST(Renderer, WrapsCellFramesInSynchronizedOutputWithTheCursorHidden) {
    Renderer::Options options;
    Scene scene(2, 2, options);
    scene.text(0, 0, "ab");
    scene.text(0, 1, "cd");
    scene.cursor = {1, 0};
    scene.cursor_info = {25, TRUE};
    EXPECT_EQ(scene.frame(), "\x1b[?2026h\x1b[?25l\x1b[H\x1b[mab\r\nc\x1b[?7ld\x1b[?7h"
                             "\x1b[1;2H\x1b[4 q\x1b[?25h\x1b[?2026l");
    scene.put(0, 1, 'C');
    EXPECT_EQ(scene.frame(), "\x1b[?2026h\x1b[?25l\r\nC\x1b[A\x1b[?25h\x1b[?2026l");
    // Cursor changes alone: the bare sequences, the shape only when it changes.
    scene.cursor = {0, 0};
    EXPECT_EQ(scene.frame(), "\b");
    scene.cursor_info = {100, TRUE};
    EXPECT_EQ(scene.frame(), "\x1b[2 q");
    EXPECT_EQ(scene.frame(), "");
    scene.cursor_info = {100, FALSE};
    EXPECT_EQ(scene.frame(), "\x1b[?25l");
    scene.put(1, 0, 'B');
    EXPECT_EQ(scene.frame(), "\x1b[?2026haB\x1b[?2026l"); // already hidden; "a" beats CSI C
    scene.cursor_info = {50, TRUE};
    EXPECT_EQ(scene.frame(), "\r\x1b[?25h");
    scene.cursor_info = {49, TRUE};
    EXPECT_EQ(scene.frame(), "\x1b[4 q");
}

TEST(Renderer, ShowsTheWindowOfATallBufferAndPlacesTheCursorThroughIt) {
    ScreenBuffer screen(10, 30, 7);
    for (int y = 0; y < 30; ++y)
        screen.put_char(0, y, static_cast<char>('A' + y));
    Renderer renderer(plain_options());
    renderer.resize(10, 5);
    const SMALL_RECT window{0, 20, 9, 24};
    std::string out;
    renderer.render(screen, window, {3, 22}, {25, TRUE}, out);
    EXPECT_EQ(out.rfind("\x1b[?25l\x1b[H\x1b[mU", 0), 0u) << out;
    EXPECT_NE(out.find("\r\nV"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 17), "\x1b[3;4H\x1b[4 q\x1b[?25h");

    out.clear();
    screen.put_char(5, 5, 'x'); // outside the window
    renderer.render(screen, window, {3, 22}, {25, TRUE}, out);
    EXPECT_EQ(out, "");
    renderer.render(screen, window, {3, 10}, {25, TRUE}, out); // cursor outside the window
    EXPECT_EQ(out, "\x1b[?25l");

    // The window one row further down: every row's first cell changes.
    out.clear();
    renderer.render(screen, {0, 21, 9, 25}, {3, 22}, {25, TRUE}, out);
    EXPECT_EQ(out, "\x1b[HV\r\nW\r\nX\r\nY\r\nZ\x1b[2;4H\x1b[?25h");
}

TEST(Renderer, DrawsEveryByteAsItsGlyphAndNeverAsAControlByte) {
    struct Case {
        unsigned char byte;
        const char *utf8;
        const char *ascii;
    };
    const Case cases[] = {
        {0x00, " ", " "},     {0x01, "\u263A", "?"}, {0x07, "\u2022", "?"},
        {0x0A, "\u25D9", "?"}, {0x0D, "\u266A", "?"}, {0x1B, "\u2190", "?"},
        {'A', "A", "A"},       {'~', "~", "~"},
        {0x7F, "\u2302", "?"}, {0x80, "\u00C7", "?"}, {0xB0, "\u2591", "?"},
        {0xDB, "\u2588", "?"}, {0xFF, "\u00A0", "?"},
    };
    for (bool utf8 : {true, false}) {
        Renderer::Options options = plain_options();
        options.utf8 = utf8;
        for (const Case &c : cases) {
            Scene scene(4, 1, options);
            scene.frame();
            scene.put(0, 0, static_cast<char>(c.byte));
            EXPECT_EQ(scene.frame(), std::string("\r") + (utf8 ? c.utf8 : c.ascii))
                << "byte " << int(c.byte) << (utf8 ? " in UTF-8" : " in ASCII");
        }

        // All 256 bytes at once: apart from CR, LF and BS between the cells, control bytes
        // appear only as the start of an escape sequence.
        Scene scene(64, 4, options);
        for (int b = 0; b < 256; ++b)
            scene.put(b % 64, b / 64, static_cast<char>(b), static_cast<WORD>(b));
        std::string out = scene.frame();
        for (std::size_t i = 0; i < out.size(); ++i) {
            unsigned char b = static_cast<unsigned char>(out[i]);
            if (b == 0x1B) {
                ASSERT_LT(i + 1, out.size());
                EXPECT_EQ(out[i + 1], '[');
            } else {
                EXPECT_TRUE(b >= 0x20 || b == '\r' || b == '\n' || b == '\b')
                    << "raw byte " << int(b) << " at " << i;
            }
            if (!utf8) {
                EXPECT_LT(b, 0x80) << "at " << i;
            }
        }
    }
}

TEST(Renderer, RestoreSequenceCancelsFirstThenResetsEveryMode) {
    EXPECT_EQ(Renderer::restore_sequence(),
              "\x18\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?2026l\x1b[?2004l");
    Renderer renderer;
    std::string out = "frame";
    renderer.bell(out);
    EXPECT_EQ(out, "frame\a");
}

// ---- Replay in a real terminal emulator ----

// What a terminal cell looks like: its text and its colours as SGR codes.
struct Look {
    std::string text;
    int fg = 39, bg = 49;
    bool underline = false, reverse = false;
    bool operator==(const Look &) const = default;
};

std::string describe(const Look &l) {
    std::ostringstream s;
    s << "'" << l.text << "' fg " << l.fg << " bg " << l.bg << (l.underline ? " underline" : "")
      << (l.reverse ? " reverse" : "");
    return s.str();
}

// A blank that is neither underscored nor reversed shows no foreground colour: its looks are
// compared without it.
Look seen(Look l) {
    if (l.text == " " && !l.underline && !l.reverse)
        l.fg = 39;
    return l;
}

// The look the model asks for, from first principles rather than the renderer's tables.
Look expected_look(const Cell &cell, bool utf8) {
    Look l;
    auto byte = static_cast<unsigned char>(cell.ch);
    char32_t glyph = cp437::glyph(byte);
    if (utf8 || (glyph >= 0x20 && glyph < 0x7F))
        l.text = std::string(cp437::utf8(byte));
    else
        l.text.assign(1, '?');
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7}; // DOS colour -> ANSI colour
    int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x0F;
    const bool default_colours = fg == 7 && bg == 0;
    l.fg = default_colours ? 39 : (fg & 8 ? 90 : 30) + ansi[fg & 7];
    l.bg = default_colours ? 49 : (bg & 8 ? 100 : 40) + ansi[bg & 7];
    l.underline = (cell.attr & 0x8000) != 0;
    l.reverse = (cell.attr & 0x4000) != 0;
    return l;
}

// A tmux server of the test's own with one 80 x 25 pane that replays a byte file.
class TmuxReplay {
public:
    static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

    TmuxReplay() {
        char dir[] = "/tmp/conio-renderer-XXXXXX";
        if (mkdtemp(dir))
            dir_ = dir;
        socket_ = "conio-renderer-" + std::to_string(getpid());
    }
    ~TmuxReplay() {
        run("kill-server >/dev/null 2>&1");
        if (!dir_.empty())
            std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Shows `bytes` in a fresh pane, its tty with or without output processing (LF sent as
    // CR LF or as it is): a user's terminal may be either way. A cursor-position query after
    // the bytes is answered only once tmux has taken in everything before it, so the screen is
    // final then.
    bool show(const std::string &bytes, bool output_processing) {
        if (dir_.empty())
            return false;
        std::ofstream(dir_ + "/frames", std::ios::binary) << bytes;
        std::ofstream(dir_ + "/tmux.conf") << "set -g status off\n";
        std::string script = std::string("stty -echo -icanon min 1 ") +
                             (output_processing ? "opost onlcr" : "-opost") + "; cat '" + dir_ +
                             "/frames'; printf '\\033[6n'; "
                             "head -c 1 >/dev/null; touch '" + dir_ + "/done'; exec sleep 100";
        if (run("-f '" + dir_ + "/tmux.conf' new-session -d -x 80 -y 25 \"" + script + "\"") != 0)
            return false;
        for (int i = 0; i < 1000; ++i) {
            if (access((dir_ + "/done").c_str(), F_OK) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The pane's cells, parsed from capture-pane -e.
    std::vector<std::vector<Look>> screen() {
        std::vector<std::vector<Look>> rows;
        std::string text = output("capture-pane -p -e -N");
        Look pen;
        std::vector<Look> row;
        for (std::size_t i = 0; i < text.size();) {
            char c = text[i];
            if (c == '\n') {
                rows.push_back(row);
                row.clear();
                ++i;
            } else if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
                std::size_t end = text.find('m', i);
                if (end == std::string::npos) {
                    ADD_FAILURE() << "unterminated sequence in capture";
                    break;
                }
                apply_sgr(text.substr(i + 2, end - i - 2), pen);
                i = end + 1;
            } else {
                std::size_t len = 1;
                auto lead = static_cast<unsigned char>(c);
                if (lead >= 0xF0)
                    len = 4;
                else if (lead >= 0xE0)
                    len = 3;
                else if (lead >= 0xC0)
                    len = 2;
                Look cell = pen;
                cell.text = text.substr(i, len);
                row.push_back(cell);
                i += len;
            }
        }
        return rows;
    }

    // "x y visible" of the pane's cursor.
    std::string cursor() { return output("display -p '#{cursor_x} #{cursor_y} #{cursor_flag}'"); }

private:
    static void apply_sgr(const std::string &params, Look &pen) {
        std::vector<int> codes;
        std::stringstream s(params);
        std::string item;
        while (std::getline(s, item, ';'))
            codes.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
        if (codes.empty())
            codes.push_back(0);
        for (int code : codes) {
            if (code == 0)
                pen = Look{};
            else if (code == 4)
                pen.underline = true;
            else if (code == 24)
                pen.underline = false;
            else if (code == 7)
                pen.reverse = true;
            else if (code == 27)
                pen.reverse = false;
            else if ((code >= 30 && code <= 39) || (code >= 90 && code <= 97))
                pen.fg = code;
            else if ((code >= 40 && code <= 49) || (code >= 100 && code <= 107))
                pen.bg = code;
            else
                ADD_FAILURE() << "unexpected SGR " << code << " in capture";
        }
    }

    std::string command(const std::string &args) const {
        // The socket lives in the test's own directory, so nothing is left behind.
        return "LC_ALL=C.UTF-8 TMUX_TMPDIR='" + dir_ + "' tmux -L " + socket_ + " " + args;
    }
    int run(const std::string &args) const { return std::system(command(args).c_str()); }
    std::string output(const std::string &args) const {
        std::string result;
        if (FILE *p = popen(command(args).c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                result.append(buf, n);
            pclose(p);
        }
        return result;
    }

    std::string dir_;
    std::string socket_;
};

// A session of frames over a buffer taller than the terminal: every byte and attribute, then
// random changes (last columns and the bottom-right cell included), cursor moves and hides,
// shape changes, bells, a full repaint after invalidate() and a scroll of the window.
struct Session {
    Session(bool utf8, bool erase_in_colour)
        : screen(80, 40, 7), renderer(options(utf8, erase_in_colour)) {
        renderer.resize(80, 25);
    }
    static Renderer::Options options(bool utf8, bool erase_in_colour) {
        Renderer::Options o;
        o.utf8 = utf8;
        o.erase_in_colour = erase_in_colour;
        return o;
    }
    unsigned next() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    }
    WORD random_attr() {
        WORD attr = static_cast<WORD>(next() & 0xFF);
        unsigned r = next() % 8;
        if (r == 0)
            attr |= 0x8000;
        else if (r == 1)
            attr |= 0x4000;
        else if (r == 2)
            attr |= 0x0300;
        else if (r >= 5)
            attr = 7;
        return attr;
    }
    void frame() {
        CONSOLE_CURSOR_INFO info{next() % 2 ? 25u : 100u, next() % 4 != 0};
        cursor = {static_cast<SHORT>(next() % 80), static_cast<SHORT>(window.Top + next() % 25)};
        renderer.render(screen, window, cursor, info, bytes);
        visible = info.bVisible != 0;
    }
    std::string play() {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x) {
                screen.put_char(x, y, static_cast<char>((x + y * 80) & 0xFF));
                screen.put_attr(x, y, random_attr());
            }
        frame();
        for (int f = 0; f < 60; ++f) {
            int changes = static_cast<int>(next() % 40);
            for (int i = 0; i < changes; ++i) {
                int x = next() % 4 == 0 ? 79 - static_cast<int>(next() % 2) : next() % 80;
                int y = window.Top + static_cast<int>(next() % 25);
                if (next() % 10 == 0) {
                    x = 79;
                    y = window.Bottom;
                }
                screen.put_char(x, y, static_cast<char>(next() & 0xFF));
                if (next() % 2)
                    screen.put_attr(x, y, random_attr());
            }
            // Runs of blanks, some of them erased rather than written.
            for (int run = static_cast<int>(next() % 3); run > 0; --run) {
                int y = window.Top + static_cast<int>(next() % 25);
                int x = static_cast<int>(next() % 80);
                int n = std::min(80 - x, 1 + static_cast<int>(next() % 30));
                WORD attr = next() % 2 ? static_cast<WORD>(next() & 0x0F) : random_attr();
                for (int i = x; i < x + n; ++i) {
                    screen.put_char(i, y, ' ');
                    screen.put_attr(i, y, attr);
                }
            }
            // A full repaint, then a scroll of five rows, then long sparse changes alone, so
            // that no later repaint hides a wrong move of theirs.
            if (f == 5)
                renderer.invalidate();
            if (f >= 10 && f < 15) {
                ++window.Top;
                ++window.Bottom;
            }
            if (f % 15 == 7)
                renderer.bell(bytes);
            frame();
        }
        // The last frame always shows the cursor, so its position can be compared.
        renderer.render(screen, window, cursor, {25, TRUE}, bytes);
        visible = true;
        return bytes;
    }

    ScreenBuffer screen;
    Renderer renderer;
    SMALL_RECT window{0, 0, 79, 24};
    COORD cursor{0, 0};
    bool visible = true;
    unsigned seed = 2024;
    std::string bytes;
};

TEST(RendererTmuxReplay, FramesReplayedInTmuxShowTheModel) {
    if (!TmuxReplay::available())
        GTEST_SKIP() << "tmux is not installed";
    // tmux erases in the pen's colour, as xterm does.
    for (auto [utf8, in_colour] : {std::pair{true, false}, {false, false}, {true, true}}) {
        SCOPED_TRACE(utf8 ? "UTF-8, LF as CR LF" : "ASCII, no output processing");
        SCOPED_TRACE(in_colour ? "blanks erased in colour" : "blanks erased in the default colours");
        Session session(utf8, in_colour);
        std::string bytes = session.play();
        TmuxReplay tmux;
        ASSERT_TRUE(tmux.show(bytes, utf8));
        auto rows = tmux.screen();
        ASSERT_EQ(rows.size(), 25u);
        int mismatches = 0;
        for (int y = 0; y < 25; ++y) {
            ASSERT_EQ(rows[static_cast<std::size_t>(y)].size(), 80u) << "row " << y;
            for (int x = 0; x < 80 && mismatches < 10; ++x) {
                Look want =
                    seen(expected_look(session.screen.at(x, session.window.Top + y), utf8));
                Look got = seen(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
                if (!(want == got)) {
                    ++mismatches;
                    ADD_FAILURE() << "cell (" << x << "," << y << "): want " << describe(want)
                                  << ", tmux shows " << describe(got);
                }
            }
        }
        EXPECT_EQ(tmux.cursor(), std::to_string(session.cursor.X) + " " +
                                     std::to_string(session.cursor.Y - session.window.Top) +
                                     " 1\n");
    }
}

} // namespace
} // namespace wincon

// conio-test, the interactive test program: a fixed dialogue that walks a person through the
// library. Two coloured windows, the state report, then the cprintf, putch, cgets, cscanf,
// clreol and delline/insline tests, each driven by keys and most of them left with Esc.
// Its operation table holds the platform runtime's own key test, _kbhit: on Windows the C
// runtime's, so the library's runtime names stay out there; where the platform has none, the
// library's form of it, which conio.h names _kbhit, stands in.
#ifdef _WIN32
#define CONIO_NO_RUNTIME_NAMES
#endif
#include <conio.h>
#ifndef CONIO_LIBRARY_HEADER
#error "the platform's own conio.h was found instead of this library's"
#endif

#include <cstdint>
#include <cstdio>

#ifdef _WIN32
// The C runtime's own key test.
extern "C" int _kbhit(void);
#endif

namespace {

using operation = void (*)();

template <typename F> operation op(F f) { return reinterpret_cast<operation>(f); }

// The library's operations, one slot each. Nothing calls through the table; slot 0 gives b its
// starting value. Slot 28 holds the runtime's own key test, whose address is known only once
// the program is loaded, so the program's start-up code fills it.
operation operation_table[32] = {
    op(cgets),        op(cprintf),        op(cputs),        op(cscanf),      op(clreol),
    op(clrscr),       op(delline),        op(putch),        op(getche),      op(ungetch),
    op(highvideo),    op(insline),        op(lowvideo),     op(normvideo),   op(reserved_op1),
    op(reserved_op2), op(textattr),       op(textbackground), op(textcolor), op(textmode),
    op(gettextinfo),  op(window),         op(puttext),      op(movetext),    op(gotoxy),
    op(wherex),       op(wherey),         op(delay),        nullptr,         op(getch),
    op(_setcursortype), nullptr,
};

const bool runtime_key_test_bound = (operation_table[28] = op(_kbhit), true);

constexpr int kEsc = 27;

// Reads keys until Esc, or until the input is gone (getch gives -1), handing each to `act`.
template <typename Act> void until_escape(Act act) {
    for (;;) {
        int key = getch();
        if (key == kEsc || key == -1)
            return;
        act(key);
    }
}

} // namespace

int main(int, char **, char **) {
    (void)runtime_key_test_bound;
    text_info ti;
    // cscanf stores %ld as a long.
    long a = 0, b = static_cast<long>(reinterpret_cast<std::intptr_t>(operation_table[0]));
    long c = 0, d = 0;
    char line[52];

    // Two nested windows: black on light grey, and inside it bright white on blue.
    gettextinfo(&ti);
    textattr(112);
    window(1, 8, 80, ti.screenheight - 3);
    clrscr();
    textattr(31);
    window(2, 9, 79, ti.screenheight - 4);
    clrscr();

    gotoxy(3, 2);
    cputs("Press any key..");
    getch();

    // The state report.
    lowvideo();
    gettextinfo(&ti);
    gotoxy(1, 4);
    cprintf("  curx        = %3u\r\n", static_cast<unsigned>(ti.curx));
    cprintf("  cury        = %3u\r\n", static_cast<unsigned>(ti.cury));
    cprintf("  winleft     = %3u\r\n", static_cast<unsigned>(ti.winleft));
    cprintf("  wintop      = %3u\r\n", static_cast<unsigned>(ti.wintop));
    cprintf("  winright    = %3u\r\n", static_cast<unsigned>(ti.winright));
    cprintf("  winbottom   = %3u\r\n", static_cast<unsigned>(ti.winbottom));
    cprintf("  attribute   = %3u\r\n", static_cast<unsigned>(ti.attribute));
    cprintf("  normattr    = %3u\r\n", static_cast<unsigned>(ti.normattr));
    cprintf("  currmode    = %3u\r\n", static_cast<unsigned>(ti.currmode));
    cprintf("  screenheight= %3u\r\n", static_cast<unsigned>(ti.screenheight));
    cprintf("  screenwidth = %3u\r\n", static_cast<unsigned>(ti.screenwidth));
    cprintf("  wherex()    = %3u\r\n", static_cast<unsigned>(wherex()));
    cprintf("  wherey()    = %3u\r\n", static_cast<unsigned>(wherey()));

    // cprintf: a line for every key.
    until_escape([](int) { cprintf("This is %s\n\b\b\b\a", "cprintf()"); });

    // putch: every key echoed.
    cputs("\r\n\nTesting putch(). ");
    until_escape([](int key) { putch(key); });

    // cgets, and what it read through the standard output stream.
    cputs("\r\n\nTesting cgets(). ");
    line[0] = 49;
    char *typed = cgets(line);
    std::printf("\r\n You typed:      `%s'", typed);
    std::fflush(stdout);

    // cscanf.
    cputs("\r\nTesting cscanf(). Enter 4 numbers (a b c d): ");
    int n = cscanf("%ld %ld %ld %ld", &a, &b, &c, &d);
    cprintf("\r\ncscanf() = %d, a = %ld, b = %ld, c = %ld, d = %ld\r\n", n, a, b, c, d);

    // clreol: a row of dots, cleared from where it began.
    cputs("\r\n\nTesting clreol(). ");
    int column = wherex();
    delay(1000);
    textattr(239);
    cputs(".....................................................");
    gotoxy(column, wherey());
    delay(1000);
    clreol();

    // delline and insline on window row 6: Enter inserts, any other key deletes.
    cputs("Testing delline + insline. ");
    textattr(63);
    gotoxy(1, 6);
    until_escape([](int key) {
        if (key == 13)
            insline();
        else
            delline();
    });

    window(1, 1, ti.screenwidth, ti.screenheight);
    gotoxy(1, ti.screenheight - 2);
    return 0;
}

// A program the standard-input scenarios run on a real terminal: standard input read with the
// C library and iostreams between the library's key reads, in the console's line mode (which
// the program sets, as the DOS form keeps it between key reads) or in the raw mode the
// library's start-up leaves. What it read goes to the log.
//
//   standard_input_probe lines LOG  after clrscr, a line with fgets and a number with scanf,
//                                   then two keys with getch
//   standard_input_probe eof LOG    sums numbers with scanf until the end of file
//   standard_input_probe raw LOG    reads standard input in the raw mode until a CR
//   standard_input_probe child LOG  a child of system() reads a line (the shell's read, or the
//                                   command in PROBE_CHILD), then getch takes a key
//   standard_input_probe mixed LOG  a menu: getch picks, scanf or std::cin reads, until q
//
// Each mode writes "ready" once it is set up (and before every read the scenario waits for),
// and "done" when it ends.
#include "console_platform.h"

#include <conio.h>

#include "probe_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using probe::note;

// Processed, line and echo input, as a console has it before the library's start-up.
void line_mode() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    SetConsoleMode(in, mode | ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
}

// A string as the log shows it: control characters as ^ and their letter.
std::string shown(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20) {
            out += '^';
            out += static_cast<char>(c + '@');
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int lines() {
    textattr(0x1E);
    clrscr();
    line_mode();
    gotoxy(3, 2);
    cputs("Name: ");
    note("ready");
    char name[64] = {};
    if (!std::fgets(name, sizeof name, stdin))
        note("fgets failed");
    note("name=[%s]", shown(name).c_str());
    std::printf("Age: ");
    int age = -1;
    note("ready");
    const int got = std::scanf("%d", &age);
    note("scanf=%d age=%d", got, age);
    note("ready");
    const int first = getch();
    const int second = getch();
    note("keys=%d,%d", first, second);
    note("done");
    return 0;
}

int eof() {
    clrscr();
    line_mode();
    int n = 0, sum = 0, count = 0;
    note("ready");
    while (std::scanf("%d", &n) != EOF) {
        sum += n;
        ++count;
        note("count=%d", count);
    }
    note("eof after %d numbers, sum %d", count, sum);
    note("done");
    return 0;
}

int raw() {
    clrscr();
    cputs("raw:");
#ifdef _WIN32
    // The C runtime's text mode holds back a CR to see whether a line feed follows it.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    note("ready");
    std::string got;
    for (int c; (c = std::getchar()) != EOF;) {
        got += static_cast<char>(c);
        if (c == '\r')
            break;
    }
    note("raw=[%s]", shown(got).c_str());
    note("done");
    return 0;
}

int child() {
    clrscr();
    line_mode();
    std::fflush(stdout);
    note("ready");
    const char *command = std::getenv("PROBE_CHILD");
    const int status =
        std::system(command ? command : "printf 'child: '; read x; echo \"got $x\"");
    note("status=%d", status);
    note("ready");
    // The Ctrl of a Ctrl+C stays queued as a key of its own: extended keys are passed over.
    int key = getch();
    while (key == 0 || key == 224) {
        getch();
        key = getch();
    }
    note("key=%d", key);
    note("done");
    return 0;
}

int mixed() {
    clrscr();
    line_mode();
    cputs("a: number, w: word, q: quit\r\n");
    for (;;) {
        note("ready");
        const int key = getch();
        note("key=%c", key);
        if (key == 'q')
            break;
        if (key == 'a') {
            std::printf("number? ");
            int n = 0;
            note("ready");
            if (std::scanf("%d", &n) == 1)
                note("number=%d", n);
        } else if (key == 'w') {
            std::cout << "word? " << std::flush;
            std::string word;
            note("ready");
            if (std::cin >> word)
                note("word=%s", word.c_str());
        }
    }
    note("done");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    static const probe::Mode modes[] = {
        {"lines", lines}, {"eof", eof}, {"raw", raw}, {"child", child}, {"mixed", mixed},
    };
    return probe::run(argc, argv, modes);
}

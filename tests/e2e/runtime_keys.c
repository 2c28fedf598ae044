/* A program written for the Windows C runtime's console functions, built unchanged: it polls
 * with _kbhit, reads each key with _getch (a second code after 0 or 0xE0) and writes what it
 * read with _cprintf and _cputs at the console cursor, until Esc. Then it reads a line with
 * _cgets and echoes it. Plain C99. */
#include <conio.h>

int main(void) {
    _cputs("Keys, Esc ends:\r\n");
    for (;;) {
        while (!_kbhit()) {
        }
        int c = _getch();
        if (c == 27 || c == -1)
            break;
        if (c == 0 || c == 0xE0)
            _cprintf("[%d %d]", c, _getch());
        else
            _cprintf("[%d]", c);
    }
    char line[2 + 20 + 1] = {20};
    _cputs("\r\nName? ");
    _cgets(line);
    _cprintf("\r\nHello, %s (%d).\r\n", line + 2, line[1]);
    return 0;
}

/* A program for Windows that uses every part of conio.h, compiled as C and as C++ with
 * warnings as errors: the header must add no warning to its users' builds. With
 * WINDOWS_H_FIRST the system's header comes first, as in many console programs. */
#if defined(WINDOWS_H_FIRST)
#include <windows.h>
#endif
#include <conio.h>

#include <stdarg.h>
#include <stdio.h>

static int no_input(void *arg) {
    (void)arg;
    return -1;
}

static int no_push_back(int ch, void *arg) {
    (void)ch;
    (void)arg;
    return 0;
}

static int scan(const char *format, ...) {
    va_list args;
    int result;
    va_start(args, format);
    result = _scan_format(format, NULL, no_input, no_push_back, args);
    va_end(args);
    return result;
}

int main(void) {
    text_info info;
    unsigned char cells[2 * 4];
    char line[8] = {5};
    int number = 0;
    gettextinfo(&info);
    textattr(BLUE << 4 | YELLOW | BLINK);
    textcolor(LIGHTCYAN);
    textbackground(BLACK);
    window(info.winleft, info.wintop, info.winright, info.winbottom);
    clrscr();
    gotoxy(2, 2);
    cprintf("%d x %d", info.screenwidth, info.screenheight);
    cputs("\r\n");
    putch('*');
    clreol();
    insline();
    delline();
    highvideo();
    lowvideo();
    normvideo();
    _setcursortype(_NORMALCURSOR);
    textmode(C80);
    delay(0);
    wscroll = 1;
    if (gettext(1, 1, 2, 2, cells))
        puttext(3, 1, 4, 2, cells);
    movetext(1, 1, 2, 2, 5, 1);
    if (kbhit() || zq_kbhit())
        number = getch() + getche();
    ungetch('x');
    conio_flush();
    cgets(line);
    cscanf("%d", &number);
    printf("%d %d %d\n", wherex(), wherey(), scan("%d", &number));
    return 0;
}

/* Windows and colours: the sixteen colours on their own backgrounds, a text window whose lines
 * wrap at its right edge and scroll at its bottom, and a status line. Any key ends it; the
 * screen keeps what was drawn. Plain C99. */
#include <conio.h>

static const char *const colour_names[16] = {
    "BLACK", "BLUE",      "GREEN",      "CYAN",      "RED",      "MAGENTA",      "BROWN",  "LIGHTGRAY",
    "DARKGRAY", "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN", "LIGHTRED", "LIGHTMAGENTA", "YELLOW", "WHITE"};

int main(void) {
    text_info screen;
    int colour, line;

    gettextinfo(&screen);

    /* The whole screen: white on blue, a title in the top row. */
    textcolor(WHITE);
    textbackground(BLUE);
    clrscr();
    cputs(" conio colours");

    /* The palette: each colour as text, on black and then on light grey. */
    for (colour = 0; colour < 16; ++colour) {
        gotoxy(colour < 8 ? 2 : 28, 3 + colour % 8);
        textbackground(colour == BLACK ? LIGHTGRAY : BLACK);
        textcolor(colour);
        cprintf("%-12s", colour_names[colour]);
        textbackground(LIGHTGRAY);
        cputs(" on grey ");
    }

    /* A window of its own right of the palette, where long lines wrap and the window scrolls.
     * window() refuses a window that does not fit, and then the lines go to the whole screen. */
    window(56, 3, screen.screenwidth - 2, 12);
    textattr(YELLOW + (CYAN << 4));
    clrscr();
    for (line = 1; line <= 15; ++line)
        cprintf("Line %d wraps at the window's right edge.\r\n", line);

    /* A status line across the bottom row. */
    window(1, screen.screenheight, screen.screenwidth, screen.screenheight);
    textattr(BLACK + (LIGHTGRAY << 4));
    clrscr();
    cputs(" Press any key to end.");
    getch();

    normvideo();
    window(1, 1, screen.screenwidth, screen.screenheight);
    gotoxy(1, screen.screenheight);
    return 0;
}

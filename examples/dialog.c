/* A dialog box with a shadow over a screen of text, and the screen as it was once it closes:
 * gettext saves the rectangle the box and its shadow will cover, puttext puts it back. The
 * shadow itself is gettext and puttext too: the cells under it read, their colours dimmed,
 * written back. Esc asks whether to leave; N (or Esc) says no, Y says yes. Plain C99. */
#include "frame.h"

#include <conio.h>

#include <stdlib.h>
#include <string.h>

static const int page_colours = LIGHTGRAY + (BLUE << 4);
static const int bar_colours = BLACK + (LIGHTGRAY << 4);
static const int box_colours = BLACK + (LIGHTGRAY << 4);
static const int shadow_colours = DARKGRAY + (BLACK << 4);

/* The screen behind the dialog: a title bar, a page of text, a status bar. */
static void draw_page(const text_info *screen) {
    static const char *const text[] = {
        "It was a dark and stormy night; the rain fell in torrents, except",
        "at occasional intervals, when it was checked by a violent gust of",
        "wind which swept up the streets, rattling along the housetops, and",
        "fiercely agitating the scanty flame of the lamps that struggled",
        "against the darkness.",
    };
    textattr(page_colours);
    clrscr();
    for (int row = 0; row < screen->screenheight - 4; ++row) {
        gotoxy(3, row + 3);
        cputs(text[row % 5]);
    }
    textattr(bar_colours);
    gotoxy(1, 1);
    clreol();
    cputs(" STORY.TXT");
    gotoxy(1, screen->screenheight);
    clreol();
    cputs(" Esc Quit");
}

/* Dims the colours of a rectangle, keeping its characters: the shadow. */
static void shade(int left, int top, int right, int bottom) {
    unsigned char cells[2 * 80 * 2];
    if ((right - left + 1) * (bottom - top + 1) > 80 * 2)
        return;
    gettext(left, top, right, bottom, cells);
    for (int i = 0; i < (right - left + 1) * (bottom - top + 1); ++i)
        cells[2 * i + 1] = (unsigned char)shadow_colours;
    puttext(left, top, right, bottom, cells);
}

/* Shows a question in a box with a shadow in the middle of the screen and waits for Y or N
 * (Esc and the end of input count as N). Everything under the box and its shadow comes back
 * afterwards, as it was. Returns 1 for yes, 0 for no, -1 when the memory was not there. */
static int ask(const text_info *screen, const char *title, const char *question) {
    const int width = (int)strlen(question) + 6, height = 5;
    const int left = (screen->screenwidth - width) / 2 + 1;
    const int top = (screen->screenheight - height) / 2 + 1;
    const int right = left + width - 1, bottom = top + height - 1;

    /* The box, and the shadow two columns to its right and one row below it. */
    unsigned char *saved = malloc(2 * (size_t)(width + 2) * (size_t)(height + 1));
    if (!saved)
        return -1;
    gettext(left, top, right + 2, bottom + 1, saved);

    shade(right + 1, top + 1, right + 2, bottom + 1);
    shade(left + 2, bottom + 1, right, bottom + 1);
    window(left, top, right + 1, bottom); /* a column spare: the corner does not scroll */
    textattr(box_colours);
    draw_frame(width, height, FRAME_DOUBLE, title);
    gotoxy(4, 3);
    cputs(question);

    int answer;
    for (;;) {
        int c = getch();
        if (c == 'y' || c == 'Y') {
            answer = 1;
            break;
        }
        if (c == 'n' || c == 'N' || c == CONIO_KEY_ESCAPE || c == -1) {
            answer = 0;
            break;
        }
        if (c == CONIO_KEY_EXTENDED)
            getch(); /* the second code of a key without a character */
    }

    window(1, 1, screen->screenwidth, screen->screenheight);
    puttext(left, top, right + 2, bottom + 1, saved);
    free(saved);
    return answer;
}

int main(void) {
    text_info screen;
    gettextinfo(&screen);
    _setcursortype(_NOCURSOR);
    draw_page(&screen);
    for (;;) {
        int c = getch();
        if (c == -1)
            break;
        if (c == CONIO_KEY_EXTENDED) {
            getch();
            continue;
        }
        if (c == CONIO_KEY_ESCAPE && ask(&screen, "Quit", "Leave the story? (Y/N)") != 0)
            break;
    }
    _setcursortype(_NORMALCURSOR);
    normvideo();
    gotoxy(1, screen.screenheight);
    clreol();
    cputs("Bye.\r\n");
    return 0;
}

/* The frame of frame.h. */
#include "frame.h"

#include <conio.h>
#include <string.h>

void draw_frame(int width, int height, enum frame_style style, const char *title) {
    /* Top-left, top-right, bottom-left, bottom-right, across, down. */
    const char *lines = style == FRAME_DOUBLE ? "\xC9\xBB\xC8\xBC\xCD\xBA" : "\xDA\xBF\xC0\xD9\xC4\xB3";
    for (int y = 1; y <= height; ++y) {
        gotoxy(1, y);
        for (int x = 1; x <= width; ++x) {
            char c = ' ';
            /* Tested before the sides, so that the corner cells get corners, not the upright line. */
            if (y == 1 || y == height)
                c = x == 1 ? lines[y == 1 ? 0 : 2] : x == width ? lines[y == 1 ? 1 : 3] : lines[4];
            else if (x == 1 || x == width)
                c = lines[5];
            putch(c);
        }
    }
    /* The leading space lands here: width 10 and "File" give (10 - 4) / 2 = 3, so the letters fill
       columns 4 to 7. */
    gotoxy((width - (int)strlen(title)) / 2, 1);
    cprintf(" %s ", title);
}

/* The menu of menu.h. The keys are read in the key convention the program was built with:
 * by default a key without a character is CONIO_KEY_EXTENDED (224) followed by its
 * virtual-key code (CONIO_KEY_UP, 0x26); built with CONIO_DOS it is 0 followed by its PC
 * keyboard code (Up is 72), as under DOS. Only read_move knows the difference. */
#include "menu.h"

#include "frame.h"

#include <conio.h>
#include <string.h>

enum { MOVE_NONE, MOVE_UP, MOVE_DOWN, MOVE_FIRST, MOVE_LAST, CHOOSE, CANCEL };

/* The next key, as what it does in the menu. */
static int read_move(void) {
    int c = getch();
    if (c == CONIO_KEY_ENTER)
        return CHOOSE;
    if (c == CONIO_KEY_ESCAPE || c == -1)
        return CANCEL;
#if defined(CONIO_DOS)
    if (c == 0) { /* DOS: 0, then the PC keyboard code */
        switch (getch()) {
        case 72: return MOVE_UP;
        case 80: return MOVE_DOWN;
        case 71: return MOVE_FIRST; /* Home */
        case 79: return MOVE_LAST;  /* End */
        }
    }
#else
    if (c == CONIO_KEY_EXTENDED) { /* 224, then the virtual-key code */
        switch (getch()) {
        case CONIO_KEY_UP: return MOVE_UP;
        case CONIO_KEY_DOWN: return MOVE_DOWN;
        case CONIO_KEY_HOME: return MOVE_FIRST;
        case CONIO_KEY_END: return MOVE_LAST;
        }
    }
#endif
    return MOVE_NONE;
}

static const int box_colours = WHITE + (BLUE << 4);
static const int chosen_colours = BLACK + (CYAN << 4);

static void draw_item(const char *item, int row, int width, int chosen) {
    textattr(chosen ? chosen_colours : box_colours);
    gotoxy(2, row + 2);
    cprintf(" %-*s", width - 3, item);
    textattr(box_colours);
}

int menu_choose(const char *title, const char *const items[], int count, int left, int top) {
    int width = (int)strlen(title) + 6;
    for (int i = 0; i < count; ++i)
        if ((int)strlen(items[i]) + 4 > width)
            width = (int)strlen(items[i]) + 4;
    const int height = count + 2;

    /* The box is a window of its own: one column wider than the frame, so that the frame's
     * bottom-right corner does not wrap the cursor and scroll the window. */
    struct text_info saved;
    gettextinfo(&saved);
    window(left, top, left + width, top + height - 1);
    textattr(box_colours);
    _setcursortype(_NOCURSOR);
    draw_frame(width, height, FRAME_SINGLE, title);
    for (int i = 0; i < count; ++i)
        draw_item(items[i], i, width, i == 0);

    int chosen = 0;
    int result = -1;
    for (;;) {
        const int move = read_move();
        int next = chosen;
        if (move == CHOOSE) {
            result = chosen;
            break;
        }
        if (move == CANCEL)
            break;
        if (move == MOVE_UP)
            next = chosen == 0 ? count - 1 : chosen - 1;
        else if (move == MOVE_DOWN)
            next = chosen == count - 1 ? 0 : chosen + 1;
        else if (move == MOVE_FIRST)
            next = 0;
        else if (move == MOVE_LAST)
            next = count - 1;
        if (next != chosen) {
            draw_item(items[chosen], chosen, width, 0);
            draw_item(items[next], next, width, 1);
            chosen = next;
        }
    }
    _setcursortype(_NORMALCURSOR);
    window(saved.winleft, saved.wintop, saved.winright, saved.winbottom);
    textattr(saved.attribute);
    return result;
}

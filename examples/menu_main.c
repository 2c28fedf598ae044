/* A menu moved with the arrow keys: Up and Down (Home, End) move, Enter chooses, Esc leaves.
 * Built twice from the same source: example-menu in the library's own key convention, and
 * example-menu-dos with CONIO_DOS defined, as a DOS program is built, where the keys come as
 * DOS gave them. Plain C99. */
#include "menu.h"

#include <conio.h>

int main(void) {
    static const char *const items[] = {"New game", "Load game", "Options", "High scores",
                                        "Quit"};
    const int count = (int)(sizeof items / sizeof items[0]);
    text_info screen;
    gettextinfo(&screen);

    textattr(LIGHTGRAY + (BLACK << 4));
    clrscr();
    textattr(BLACK + (LIGHTGRAY << 4));
    clreol();
    cputs(" Up/Down move, Enter chooses, Esc leaves");

    const int chosen = menu_choose("Main menu", items, count, 28, 6);

    textattr(LIGHTGRAY + (BLACK << 4));
    gotoxy(1, screen.screenheight - 1);
    if (chosen >= 0)
        cprintf("You chose: %s\r\n", items[chosen]);
    else
        cputs("Nothing chosen.\r\n");
    return chosen >= 0 ? 0 : 1;
}

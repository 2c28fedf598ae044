// Keys: what getch reports for every key, characters as themselves and keys without one (arrows,
// function keys, Shift alone) as 224 followed by their virtual-key code, in a log that scrolls
// inside a window. Esc ends it, and so does the end of input.
#include <conio.h>

namespace {

const char *key_name(int code) {
    switch (code) {
    case CONIO_KEY_SHIFT: return "Shift";
    case CONIO_KEY_CTRL: return "Ctrl";
    case CONIO_KEY_ALT: return "Alt";
    case CONIO_KEY_PAGE_UP: return "Page Up";
    case CONIO_KEY_PAGE_DOWN: return "Page Down";
    case CONIO_KEY_END: return "End";
    case CONIO_KEY_HOME: return "Home";
    case CONIO_KEY_LEFT: return "Left";
    case CONIO_KEY_UP: return "Up";
    case CONIO_KEY_RIGHT: return "Right";
    case CONIO_KEY_DOWN: return "Down";
    case CONIO_KEY_INSERT: return "Insert";
    case CONIO_KEY_DELETE: return "Delete";
    default: return code >= CONIO_KEY_F1 && code <= CONIO_KEY_F12 ? "a function key" : "another key";
    }
}

} // namespace

int main() {
    text_info screen;
    gettextinfo(&screen);
    textattr(WHITE + (BLUE << 4));
    clrscr();
    cputs(" Press keys; Esc ends.");
    window(3, 3, screen.screenwidth - 2, screen.screenheight - 1);
    textattr(LIGHTGRAY);
    clrscr();

    for (;;) {
        int code = getch();
        if (code == CONIO_KEY_ESCAPE || code == -1)
            break;
        if (code == CONIO_KEY_EXTENDED) {
            int key = getch();
            cprintf("224, then 0x%02X: %s\r\n", key, key_name(key));
        } else if (code > 32 && code < 127) {
            cprintf("%d: '%c'\r\n", code, code);
        } else {
            cprintf("%d\r\n", code);
        }
    }
    normvideo();
    window(1, 1, screen.screenwidth, screen.screenheight);
    gotoxy(1, screen.screenheight);
    return 0;
}

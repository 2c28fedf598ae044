// Keys: what getch reports for every key, characters as themselves and keys without one (arrows,
// function keys, Shift alone) as 224 followed by their virtual-key code, in a log that scrolls
// inside a window. Esc ends it, and so does the end of input.
#include <conio.h>

namespace {

const char *key_name(int code) {
    switch (code) {
    case 0x10: return "Shift";
    case 0x11: return "Ctrl";
    case 0x12: return "Alt";
    case 0x21: return "Page Up";
    case 0x22: return "Page Down";
    case 0x23: return "End";
    case 0x24: return "Home";
    case 0x25: return "Left";
    case 0x26: return "Up";
    case 0x27: return "Right";
    case 0x28: return "Down";
    case 0x2D: return "Insert";
    case 0x2E: return "Delete";
    default: return code >= 0x70 && code <= 0x7B ? "a function key" : "another key";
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
        if (code == 27 || code == -1)
            break;
        if (code == 224) {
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

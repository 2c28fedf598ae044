// The current attribute, the cursor's shape and the minor operations of the interface.
//
// The attribute operations set the low 8 bits of text_info.attribute (bits 0-3 foreground with
// intensity, 4-6 background, 7 background intensity); only normvideo restores the whole value
// found under the cursor at start-up. Cells already on the screen keep their attributes.
#include "library_state.h"

using namespace conio;

namespace {

// The cursor sizes handed to the console, in percent of the cell. A hidden cursor keeps the
// normal size, since the console refuses a size of 0.
constexpr DWORD kSolidCursorSize = 100;
constexpr DWORD kNormalCursorSize = 10;

} // namespace

extern "C" {

void textattr(int attribute) {
    conio_init();
    state.attribute = attribute & 0x7F;
}

void textcolor(int color) {
    conio_init();
    state.attribute = (state.attribute & 0x70) + (color & 0x0F);
}

void textbackground(int color) {
    conio_init();
    state.attribute = (state.attribute & 0x0F) + ((color & 7) << 4);
}

void highvideo(void) {
    conio_init();
    state.attribute |= 0x08;
}

void lowvideo(void) {
    conio_init();
    state.attribute &= 0x77;
}

void normvideo(void) {
    conio_init();
    state.attribute = state.normattr;
}

void _setcursortype(int type) {
    conio_init();
    CONSOLE_CURSOR_INFO info;
    info.bVisible = type == _NOCURSOR ? FALSE : TRUE;
    info.dwSize = type == _SOLIDCURSOR ? kSolidCursorSize : kNormalCursorSize;
    SetConsoleCursorInfo(hStdout, &info);
}

void textmode(int) { CONIO_TRACE_ENTRY("textmode", "textmode not implemented"); }

void delay(unsigned milliseconds) { Sleep(milliseconds); }

void reserved_op1(void) {}

void reserved_op2(void) {}

} // extern "C"

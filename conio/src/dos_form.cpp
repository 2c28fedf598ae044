// The DOS form's entry points, which conio.h maps the public names to when a program is built
// with CONIO_DOS. Each starts the library keeping the program's console input modes, then does
// the default operation's work; the key readers read in the DOS convention (key_codes.h).
#include "key_readers.h"
#include "keyboard.h"
#include "library_state.h"
#include "screen_output.h"

#include <cstdarg>

using namespace conio;

namespace {
void start() { conio_init(startup_input::kept); }
} // namespace

// An operation that reads no keys: started the DOS way, then the default one.
#define CONIO_DOS_FORWARD(result, name, parameters, arguments)                                     \
    extern "C" CONIO_API result conio_dos_##name parameters {                                      \
        start();                                                                                   \
        return name arguments;                                                                     \
    }

CONIO_DOS_FORWARD(void, gettextinfo, (text_info * dest), (dest))
CONIO_DOS_FORWARD(void, window, (int left, int top, int right, int bottom),
                  (left, top, right, bottom))
CONIO_DOS_FORWARD(void, gotoxy, (int x, int y), (x, y))
CONIO_DOS_FORWARD(int, wherex, (void), ())
CONIO_DOS_FORWARD(int, wherey, (void), ())
CONIO_DOS_FORWARD(int, putch, (int c), (c))
CONIO_DOS_FORWARD(int, cputs, (const char *s), (s))
CONIO_DOS_FORWARD(void, clrscr, (void), ())
CONIO_DOS_FORWARD(void, clreol, (void), ())
CONIO_DOS_FORWARD(void, delline, (void), ())
CONIO_DOS_FORWARD(void, insline, (void), ())
CONIO_DOS_FORWARD(void, textattr, (int attribute), (attribute))
CONIO_DOS_FORWARD(void, textcolor, (int color), (color))
CONIO_DOS_FORWARD(void, textbackground, (int color), (color))
CONIO_DOS_FORWARD(void, highvideo, (void), ())
CONIO_DOS_FORWARD(void, lowvideo, (void), ())
CONIO_DOS_FORWARD(void, normvideo, (void), ())
CONIO_DOS_FORWARD(void, _setcursortype, (int type), (type))
CONIO_DOS_FORWARD(int, puttext, (int left, int top, int right, int bottom, const void *source),
                  (left, top, right, bottom, source))
CONIO_DOS_FORWARD(int, movetext,
                  (int left, int top, int right, int bottom, int destleft, int desttop),
                  (left, top, right, bottom, destleft, desttop))

extern "C" {

CONIO_API int conio_dos_gettext(int left, int top, int right, int bottom, void *dest) {
    start();
#if defined(_WIN32)
    return gettext(left, top, right, bottom, dest);
#else
    return conio_gettext(left, top, right, bottom, dest);
#endif
}

CONIO_API int conio_dos_cprintf(const char *format, ...) {
    start();
    va_list args;
    va_start(args, format);
    const int result = cprintf_args(format, args);
    va_end(args);
    return result;
}

CONIO_API int conio_dos_getch(void) {
    start();
    int code = -1;
    read_key(code, key_form::dos);
    return code;
}

CONIO_API int conio_dos_getche(void) {
    start();
    // As getche: a pushed-back code, the second of an extended key among them, is not echoed.
    if (ungot_pending)
        return conio_dos_getch();
    int code = -1;
    if (!read_key(code, key_form::dos))
        return -1;
    return putch(code);
}

// As zq_kbhit, it does not start the library.
CONIO_API int conio_dos_zq_kbhit(void) { return key_test(key_form::dos); }

CONIO_API int conio_dos_kbhit(void) {
    start();
    return key_test(key_form::dos);
}

CONIO_API char *conio_dos_cgets(char *buffer) {
    start();
    return read_line(buffer, key_form::dos);
}

CONIO_API int conio_dos_cscanf(const char *format, ...) {
    start();
    va_list args;
    va_start(args, format);
    const int assigned = scan_keyboard(key_form::dos, format, args);
    va_end(args);
    return assigned;
}

} // extern "C"

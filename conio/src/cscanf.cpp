// cscanf: the format engine bound to the keyboard. Characters come from the keys, echoed as
// they are typed, and go back into the key push-back slot, so a pushed-back character is not
// echoed twice. An extended key (224 and its code, the Shift before a capital letter among
// them; in the DOS and runtime forms 0 or 0xE0 and the PC keyboard code) is neither echoed nor
// scanned. A key whose character lies above 0x7F, and a failed console read, end the input;
// the end is not remembered, so the next read waits for the next key.
#include "key_readers.h"
#include "keyboard.h"
#include "library_state.h"
#include "scan.h"

#include <cstdarg>

namespace conio {

namespace {

// The next character of a scan, echoed with `echo`; pushed-back ones come back unechoed.
int scan_key(key_form form, int (*echo)(int)) {
    const bool pushed_back = ungot_pending != 0;
    int code = -1;
    while (read_key(code, form)) {
        int second = 0;
        if (pushed_back || !take_extended_key(code, form, second)) {
            if (!pushed_back)
                echo(code);
            CONIO_TRACE_ENTRY("_scan_getche", "'%c'/%d", code, code);
            return code < 0 ? -1 : code;
        }
    }
    CONIO_TRACE_ENTRY("_scan_getche", "'%c'/%d", code, code);
    return -1;
}

} // namespace

int _scan_getche(void *) { return scan_key(key_form::standard, putch); }

int _scan_ungetch(int ch, void *) {
    CONIO_TRACE_ENTRY("_scan_ungetch", "'%c'/%d", ch, ch);
    ungetch(ch);
    return 0;
}

int scan_keyboard(key_form form, const char *format, va_list args) {
    scan_get_fn get = _scan_getche;
    if (form == key_form::dos)
        get = [](void *) { return scan_key(key_form::dos, putch); };
    else if (form == key_form::runtime)
        get = [](void *) { return scan_key(key_form::runtime, _putch); };
    raw_input raw(form);
    return _scan_format(format, nullptr, get, _scan_ungetch, args);
}

} // namespace conio

extern "C" int cscanf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int assigned = conio::scan_keyboard(conio::key_form::standard, format, args);
    va_end(args);
    return assigned;
}

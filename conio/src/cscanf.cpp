// cscanf: the format engine bound to the keyboard. Characters come from getche, so they are
// echoed as they are typed, and go back into the key push-back slot, so a pushed-back character
// is not echoed twice. A key whose character lies above 0x7F, and a failed console read, end
// the input; the end is not remembered, so the next read waits for the next key.
#include "library_state.h"
#include "scan.h"

#include <cstdarg>

namespace conio {

int _scan_getche(void *) {
    const int ch = getche();
    trace_entry("_scan_getche", "'%c'/%d", ch, ch);
    return ch < 0 ? -1 : ch;
}

int _scan_ungetch(int ch, void *) {
    trace_entry("_scan_ungetch", "'%c'/%d", ch, ch);
    ungetch(ch);
    return 0;
}

} // namespace conio

extern "C" int cscanf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int assigned =
        _scan_format(format, nullptr, conio::_scan_getche, conio::_scan_ungetch, args);
    va_end(args);
    return assigned;
}

// Line input: cgets reads one line into the caller's counted buffer (capacity, count, text),
// echoing each character at the cursor. Backspace, and the left arrow, rub out the last
// character while the cursor stands right of the column where the input began; any other
// extended key is passed over; Enter ends the line and is neither echoed nor stored.
#include "keyboard.h"
#include "key_readers.h"
#include "library_state.h"

namespace {
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
} // namespace

namespace conio {

char *read_line(char *buffer, key_form form) {
    if (!buffer)
        return nullptr;
    // The capacity byte counts 0 to 255, the terminating zero included, so the text never runs
    // past the capacity + 2 bytes the caller provides; with capacity 0 those are the two
    // header bytes alone, and no text is written at all.
    const unsigned capacity = static_cast<unsigned char>(buffer[0]);
    const unsigned limit = capacity > 0 ? capacity - 1 : 0;
    char *text = buffer + 2;
    const int start = wherex() & 0xFF;
    raw_input raw(form);
    unsigned n = 0;
    int code = 0;
    // A failed read ends the line as Enter does: the input has nothing more to give.
    while (read_key(code, form) && code != kEnter) {
        int second = 0;
        if (take_extended_key(code, form, second)) {
            // One key: the left arrow rubs out, any other extended key is passed over.
            if (second != left_arrow_code(form))
                continue;
            code = kBackspace;
        }
        if (code == kBackspace) {
            if (n > 0 && wherex() > start) {
                cputs("\b \b");
                text[--n] = '\0';
            }
        } else if (code < 255 && n < limit) {
            putch(code);
            text[n++] = static_cast<char>(code);
        }
    }
    if (capacity > 0)
        text[n] = '\0';
    buffer[1] = static_cast<char>(n);
    return text;
}

} // namespace conio

extern "C" char *cgets(char *buffer) { return conio::read_line(buffer, conio::key_form::standard); }

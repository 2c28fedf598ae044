// The Windows C runtime's console names, as conio.h maps them (conio_crt_...), with that
// runtime's behaviour. Keys come in the runtime's convention (key_codes.h), the console input
// raw only while a key is read, as start-up through these names leaves the program's modes.
// Output goes to the console as a stream: at the console cursor, in the console's current
// attribute, with CR, LF, BS, BEL and TAB acted on by the console, wrapping and scrolling over
// the whole screen buffer; the library's window, attribute and remembered cursor play no part.
#include "key_readers.h"
#include "keyboard.h"
#include "library_state.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

using namespace conio;

namespace {

constexpr int kEof = -1;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

void start() { conio_init(startup_input::kept); }

// Writes text to the console at its cursor; false when the console did not take all of it.
bool write_console(const char *text, std::size_t length) {
    while (length > 0) {
        DWORD written = 0;
        const DWORD part = static_cast<DWORD>(length > 0x7FFFFFFFu ? 0x7FFFFFFFu : length);
        if (!WriteConsoleA(hStdout, text, part, &written, nullptr) || written == 0)
            return false;
        text += written;
        length -= written;
    }
    return true;
}

// Rubs out the character before the console cursor: on the row above, at its end, when the
// echo had wrapped and the cursor stands at the start of a row.
void rub_out() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(hStdout, &info) && info.dwCursorPosition.X == 0 &&
        info.dwCursorPosition.Y > 0) {
        const COORD end = {static_cast<SHORT>(info.dwSize.X - 1),
                           static_cast<SHORT>(info.dwCursorPosition.Y - 1)};
        DWORD written = 0;
        WriteConsoleOutputCharacterA(hStdout, " ", 1, end, &written);
        SetConsoleCursorPosition(hStdout, end);
        return;
    }
    write_console("\b \b", 3);
}

} // namespace

extern "C" {

int _getch(void) {
    start();
    int code = kEof;
    read_key(code, key_form::runtime);
    return code;
}

int _getche(void) {
    start();
    // A pushed-back code, the second of an extended key among them, is not echoed.
    if (ungot_pending)
        return _getch();
    int code = kEof;
    if (!read_key(code, key_form::runtime))
        return kEof;
    return _putch(code);
}

int _kbhit(void) {
    start();
    return key_test(key_form::runtime);
}

int _ungetch(int c) {
    if (ungot_pending || c == kEof)
        return kEof;
    ungot_char = c;
    ungot_pending = 1;
    return c;
}

int _putch(int c) {
    start();
    const char byte = static_cast<char>(c);
    return write_console(&byte, 1) ? c : kEof;
}

int _cputs(const char *str) {
    if (!str)
        return -1;
    start();
    return write_console(str, std::strlen(str)) ? 0 : -1;
}

int _cprintf(const char *format, ...) {
    if (!format)
        return -1;
    start();
    va_list args, measuring;
    va_start(args, format);
    va_copy(measuring, args);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    int result = -1;
    if (length >= 0) {
        std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<std::size_t>(length) + 1]);
        if (text && std::vsnprintf(text.get(), static_cast<std::size_t>(length) + 1, format,
                                   args) == length &&
            write_console(text.get(), static_cast<std::size_t>(length)))
            result = length;
    }
    va_end(args);
    return result;
}

int _cscanf(const char *format, ...) {
    start();
    va_list args;
    va_start(args, format);
    const int assigned = scan_keyboard(key_form::runtime, format, args);
    va_end(args);
    return assigned;
}

// Up to buffer[0] characters, echoed at the console cursor; Backspace rubs out the last one,
// Enter (not stored) or the last character the buffer takes ends the line, extended keys are
// passed over. buffer[1] gets the count and the text its terminating zero.
char *_cgets(char *buffer) {
    if (!buffer)
        return nullptr;
    start();
    const unsigned limit = static_cast<unsigned char>(buffer[0]);
    char *text = buffer + 2;
    raw_input raw(key_form::runtime);
    unsigned n = 0;
    int code = 0;
    while (n < limit && read_key(code, key_form::runtime) && code != kEnter) {
        int second = 0;
        if (take_extended_key(code, key_form::runtime, second))
            continue;
        if (code == kBackspace) {
            if (n > 0) {
                rub_out();
                --n;
            }
            continue;
        }
        _putch(code);
        text[n++] = static_cast<char>(code);
    }
    text[n] = '\0';
    buffer[1] = static_cast<char>(n);
    return text;
}

} // extern "C"

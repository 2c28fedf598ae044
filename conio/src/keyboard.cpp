// Key input: key events to key codes, push-back, echo, the key test and the input flush.
//
// getch takes the push-back slot first; otherwise it waits for the next key-down record of the
// console's input queue, dropping every other record on the way, and turns it into a code: the
// character byte as a signed value, or 224 with the virtual-key code left in the slot. The key
// test zq_kbhit reads every pending record, puts the first key-down back at the end of the
// queue and counts it in kbhit_count until getch has taken it; the other records are lost.
#include "keyboard.h"
#include "library_state.h"

#include <cstring>
#include <memory>
#include <new>

namespace conio {

int ungot_pending = 0;
int ungot_char = 0;
int kbhit_count = 0;

namespace {

bool is_key_down(const INPUT_RECORD &record) {
    return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != 0;
}

// The character byte of a key record as a signed value.
int key_char(const KEY_EVENT_RECORD &key) { return static_cast<signed char>(key.uChar.AsciiChar); }

// Whether hStdin is console input. Asked before any wait: on a pipe, a file or a device the
// mode query fails, where a wait may return at once every time or never.
bool input_is_console() {
    DWORD mode = 0;
    return GetConsoleMode(hStdin, &mode) != 0;
}

// Waits for the next key-down record and removes it, with every record before it; `skipped`
// counts the empty waits and the records dropped. False when none can come: the input is not
// a console, the wait failed (the input has gone) or the read failed.
bool next_key_down(KEY_EVENT_RECORD &key, int &skipped) {
    skipped = 0;
    if (!input_is_console())
        return false;
    for (;;) {
        if (WaitForSingleObject(hStdin, INFINITE) == WAIT_FAILED)
            return false;
        DWORD pending = 0;
        if (!GetNumberOfConsoleInputEvents(hStdin, &pending) || pending == 0) {
            ++skipped;
            continue;
        }
        INPUT_RECORD record;
        std::memset(&record, 0, sizeof record);
        DWORD read = 0;
        if (!ReadConsoleInputA(hStdin, &record, 1, &read)) {
            trace_entry("getch", "ReadConsoleInput() failed; code %lu",
                        static_cast<unsigned long>(GetLastError()));
            return false;
        }
        if (is_key_down(record)) {
            key = record.Event.KeyEvent;
            return true;
        }
        ++skipped;
    }
}

} // namespace

bool read_key(int &code) {
    conio_init();
    if (ungot_pending) {
        ungot_pending = 0;
        trace_entry("getch", "ungot '%c'/%d", ungot_char, ungot_char);
        code = ungot_char;
        return true;
    }
    KEY_EVENT_RECORD key;
    int skipped = 0;
    if (!next_key_down(key, skipped)) {
        code = -1;
        return false;
    }
    trace_entry("getch", "%d: key down, ASCII %d, VK 0x%02X, kbhit_count %d (time %lu)", skipped,
                key_char(key), static_cast<unsigned>(key.wVirtualKeyCode), kbhit_count,
                static_cast<unsigned long>(GetTickCount()));
    if (kbhit_count > 0)
        --kbhit_count;
    if (key.uChar.AsciiChar != 0) {
        code = key_char(key);
        return true;
    }
    ungot_char = key.wVirtualKeyCode;
    ungot_pending = 1;
    code = extended_key_code;
    return true;
}

} // namespace conio

using namespace conio;

extern "C" {

int getch(void) {
    int code = -1;
    read_key(code);
    return code;
}

int ungetch(int c) {
    if (ungot_pending)
        return -1;
    ungot_char = c;
    ungot_pending = 1;
    return c;
}

int getche(void) {
    // A pushed-back code, the second half of an extended key among them, is not echoed.
    if (ungot_pending)
        return getch();
    int code = -1;
    if (!read_key(code))
        return -1; // nothing was read, so nothing is echoed
    return putch(code);
}

int zq_kbhit(void) {
    if (kbhit_count > 0)
        return 1;
    DWORD pending = 0;
    std::unique_ptr<INPUT_RECORD[]> records;
    if (GetNumberOfConsoleInputEvents(hStdin, &pending) && pending > 0)
        records.reset(new (std::nothrow) INPUT_RECORD[pending]());
    if (!records) {
        Sleep(0);
        return 0;
    }
    DWORD read = 0;
    if (!ReadConsoleInputA(hStdin, records.get(), pending, &read)) {
        trace_entry("zq_kbhit", "ReadConsoleInput() failed; code %lu",
                    static_cast<unsigned long>(GetLastError()));
        return 0;
    }
    for (DWORD i = 0; i < read; ++i) {
        const INPUT_RECORD &record = records[i];
        if (is_key_down(record)) {
            const KEY_EVENT_RECORD &key = record.Event.KeyEvent;
            trace_entry("zq_kbhit",
                        "%lu: key down, ASCII %d, VK 0x%02X, state 0x%02lX, kbhit_count %d "
                        "(time %lu)",
                        static_cast<unsigned long>(i), key_char(key),
                        static_cast<unsigned>(key.wVirtualKeyCode),
                        static_cast<unsigned long>(key.dwControlKeyState), kbhit_count,
                        static_cast<unsigned long>(GetTickCount()));
            // Counted only once it is back in the queue, so that getch finds it there.
            DWORD written = 0;
            if (!WriteConsoleInputA(hStdin, &record, 1, &written) || written != 1)
                return 0;
            ++kbhit_count;
            return 1;
        }
        if (record.EventType == MOUSE_EVENT)
            trace_entry("zq_kbhit", "%lu: mouse-event", static_cast<unsigned long>(i));
    }
    return 0;
}

int kbhit(void) {
    conio_init();
    return zq_kbhit();
}

void conio_flush(void) {
    // The keys kbhit_count stood for are gone with the rest.
    if (hStdin != INVALID_HANDLE_VALUE && FlushConsoleInputBuffer(hStdin))
        kbhit_count = 0;
}

} // extern "C"

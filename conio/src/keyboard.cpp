// Key input: key events to key codes, push-back, echo, the key test and the input flush.
//
// getch takes the push-back slot first; otherwise it waits for the next key-down record of the
// console's input queue that gives a code in the caller's convention (key_codes.h), dropping
// every other record on the way, and returns its first code, with a second one left in the
// slot. The key test looks at the pending records without removing any: the first key-down
// that gives a code is counted in kbhit_count until getch has taken it, and every record stays
// where it is, so keys typed ahead are kept in their order.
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

// The program's input mode while the library has the input raw, and how deep the reads nest.
int raw_depth = 0;
DWORD program_mode = 0;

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

// Waits for the next key-down record that gives a code in `form` and removes it, with every
// record before it; `skipped` counts the empty waits and the records dropped. False when none
// can come: the input is not a console, the wait failed (the input has gone) or the read
// failed.
bool next_key(key_form form, KEY_EVENT_RECORD &key, key_codes &codes, int &skipped) {
    skipped = 0;
    if (!input_is_console())
        return false;
    raw_input raw(form);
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
            CONIO_TRACE_ENTRY("getch", "ReadConsoleInput() failed; code %lu",
                        static_cast<unsigned long>(GetLastError()));
            return false;
        }
        if (is_key_down(record)) {
            key = record.Event.KeyEvent;
            codes = codes_of(key, form);
            if (codes.count > 0)
                return true;
        }
        ++skipped;
    }
}

// The key test's answer when it found no key. The rest of the time slice is given up, so that
// a polling loop does not take a whole processor; with `forget_confirmed`, a confirmed key that
// another reader has taken since is forgotten.
int no_key_waits(bool forget_confirmed) {
    if (forget_confirmed)
        kbhit_count = 0;
    Sleep(0);
    return 0;
}

} // namespace

raw_input::raw_input(key_form form) {
    if (raw_depth > 0) {
        ++raw_depth;
        switched_ = true;
        return;
    }
    if (form == key_form::standard && !input_modes_kept)
        return;
    if (!GetConsoleMode(hStdin, &program_mode))
        return;
    SetConsoleMode(hStdin, program_mode & ~(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                            ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                            ENABLE_MOUSE_INPUT));
    raw_depth = 1;
    switched_ = true;
}

raw_input::~raw_input() {
    if (switched_ && --raw_depth == 0)
        SetConsoleMode(hStdin, program_mode);
}

bool read_key(int &code, key_form form) {
    conio_init();
    if (ungot_pending) {
        ungot_pending = 0;
        CONIO_TRACE_ENTRY("getch", "ungot '%c'/%d", ungot_char, ungot_char);
        code = ungot_char;
        return true;
    }
    KEY_EVENT_RECORD key;
    key_codes codes{};
    int skipped = 0;
    if (!next_key(form, key, codes, skipped)) {
        code = -1;
        return false;
    }
    CONIO_TRACE_ENTRY("getch", "%d: key down, ASCII %d, VK 0x%02X, kbhit_count %d (time %lu)", skipped,
                key_char(key), static_cast<unsigned>(key.wVirtualKeyCode), kbhit_count,
                static_cast<unsigned long>(GetTickCount()));
    if (kbhit_count > 0)
        --kbhit_count;
    code = codes.first;
    if (codes.count == 2) {
        ungot_char = codes.second;
        ungot_pending = 1;
    }
    return true;
}

bool take_extended_key(int code, key_form form, int &second) {
    if (!ungot_pending || !is_extended_lead(code, form))
        return false;
    read_key(second, form);
    return true;
}

int key_test(key_form form) {
    // The default form trusts a confirmed key to be still queued, as getch alone takes keys;
    // the other forms look every time, since standard input may have taken it meanwhile, and
    // count a second code or a pushed-back key as waiting, as DOS and the C runtime do.
    const bool looks_every_time = form != key_form::standard;
    if (looks_every_time ? ungot_pending != 0 : kbhit_count > 0)
        return 1;
    raw_input raw(form);
    DWORD pending = 0;
    std::unique_ptr<INPUT_RECORD[]> records;
    if (GetNumberOfConsoleInputEvents(hStdin, &pending) && pending > 0)
        records.reset(new (std::nothrow) INPUT_RECORD[pending]());
    if (!records)
        return no_key_waits(looks_every_time);
    DWORD read = 0;
    if (!PeekConsoleInputA(hStdin, records.get(), pending, &read)) {
        CONIO_TRACE_ENTRY("zq_kbhit", "PeekConsoleInput() failed; code %lu",
                    static_cast<unsigned long>(GetLastError()));
        return 0;
    }
    for (DWORD i = 0; i < read; ++i) {
        const INPUT_RECORD &record = records[i];
        if (is_key_down(record) && codes_of(record.Event.KeyEvent, form).count > 0) {
            if (kbhit_count == 0) {
                const KEY_EVENT_RECORD &key = record.Event.KeyEvent;
                CONIO_TRACE_ENTRY("zq_kbhit",
                            "%lu: key down, ASCII %d, VK 0x%02X, state 0x%02lX, kbhit_count %d "
                            "(time %lu)",
                            static_cast<unsigned long>(i), key_char(key),
                            static_cast<unsigned>(key.wVirtualKeyCode),
                            static_cast<unsigned long>(key.dwControlKeyState), kbhit_count,
                            static_cast<unsigned long>(GetTickCount()));
                kbhit_count = 1;
            }
            return 1;
        }
        if (record.EventType == MOUSE_EVENT && kbhit_count == 0)
            CONIO_TRACE_ENTRY("zq_kbhit", "%lu: mouse-event", static_cast<unsigned long>(i));
    }
    return no_key_waits(looks_every_time);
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

int zq_kbhit(void) { return key_test(key_form::standard); }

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

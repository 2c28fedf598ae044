// The US keyboard as the Windows console reports it: which key types each printable ASCII
// character, the modifier keys, and the records a keystroke becomes. The key decoder, the
// testing support, the tests' console and the Windows key feeder all type with these keys.
// Header-only and written against the Windows names alone, so that it compiles both against
// the emulation's wincon_api.h and against the Windows headers.
//
// A keystroke's records: each modifier held goes down in the order given, adding its flag to
// the control-key state; the key goes down and comes up with that state (and ENHANCED_KEY for
// an enhanced key); then the modifiers come up in reverse order, each taking its flag off.
// Every record is a key event with repeat count 1.
#ifndef CONIO_CONSOLE_US_KEYBOARD_H
#define CONIO_CONSOLE_US_KEYBOARD_H

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "wincon_api.h"
#endif

#include <optional>
#include <vector>

// Unqualified names below are the emulation's (namespace wincon) natively and the Windows
// headers' (global names and macros) on Windows.
namespace wincon::us_keyboard {

// A key of the PC keyboard: virtual-key code, scan code, and whether it is one of the keys
// Windows marks as enhanced (the cursor and editing blocks, keypad / and Enter).
struct Key {
    WORD vk;
    WORD scan;
    bool enhanced = false;
};

// A modifier key and the flag it adds to the control-key state while it is held.
struct Modifier {
    Key key;
    DWORD flag;
};

inline constexpr Modifier kShift{{0x10, 0x2A}, SHIFT_PRESSED};
inline constexpr Modifier kCtrl{{0x11, 0x1D}, LEFT_CTRL_PRESSED};
inline constexpr Modifier kAlt{{0x12, 0x38}, LEFT_ALT_PRESSED};

// The flag a modifier key adds to the control-key state; 0 for any other key.
inline constexpr DWORD modifier_flag(WORD vk) {
    for (const Modifier &m : {kShift, kCtrl, kAlt})
        if (m.key.vk == vk)
            return m.flag;
    return 0;
}

// Scan codes of the letters a-z.
inline constexpr unsigned char kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,
                                                  0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31,
                                                  0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16,
                                                  0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The key of the digit d ('0' to '9') in the row above the letters.
inline constexpr Key digit_key(char d) {
    return {static_cast<WORD>(d), static_cast<WORD>(d == '0' ? 0x0B : d - '0' + 1)};
}

inline constexpr Key kSpaceKey{0x20, 0x39};

// A punctuation key: its unshifted and shifted characters, and the key.
struct PunctuationKey {
    char plain, shifted;
    Key key;
};

inline constexpr PunctuationKey kPunctuation[] = {
    {';', ':', {0xBA, 0x27}},  {'=', '+', {0xBB, 0x0D}}, {',', '<', {0xBC, 0x33}},
    {'-', '_', {0xBD, 0x0C}},  {'.', '>', {0xBE, 0x34}}, {'/', '?', {0xBF, 0x35}},
    {'`', '~', {0xC0, 0x29}},  {'[', '{', {0xDB, 0x1A}}, {'\\', '|', {0xDC, 0x2B}},
    {']', '}', {0xDD, 0x1B}},  {'\'', '"', {0xDE, 0x28}},
};

// What Shift makes of the digits 0 to 9.
inline constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// The key that types a printable ASCII character, and whether Shift is held for it.
struct Typed {
    Key key;
    bool shifted;
};

// The key that types c, if a key does (letters, digits, space, punctuation).
inline constexpr std::optional<Typed> key_for(char c) {
    if (c >= 'a' && c <= 'z')
        return Typed{{static_cast<WORD>(c - 'a' + 'A'), kLetterScan[c - 'a']}, false};
    if (c >= 'A' && c <= 'Z')
        return Typed{{static_cast<WORD>(c), kLetterScan[c - 'A']}, true};
    if (c >= '0' && c <= '9')
        return Typed{digit_key(c), false};
    if (c == ' ')
        return Typed{kSpaceKey, false};
    for (int d = 0; d < 10; ++d)
        if (kShiftedDigits[d] == c)
            return Typed{digit_key(static_cast<char>('0' + d)), true};
    for (const PunctuationKey &p : kPunctuation) {
        if (p.plain == c)
            return Typed{p.key, false};
        if (p.shifted == c)
            return Typed{p.key, true};
    }
    return std::nullopt;
}

// One key event record with repeat count 1.
inline INPUT_RECORD key_record(bool down, const Key &key, char ch, DWORD state) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    KEY_EVENT_RECORD &k = r.Event.KeyEvent;
    k.bKeyDown = down ? TRUE : FALSE;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = key.vk;
    k.wVirtualScanCode = key.scan;
    k.uChar.AsciiChar = ch;
    k.dwControlKeyState = state;
    return r;
}

// Appends one keystroke of key typing ch, with those modifiers of `order` whose flags are in
// `held` going down before it in that order and up after it in reverse. `own` is a state the
// key's down alone carries (a modifier key pressed by itself has its own flag while down).
template <std::size_t N>
void append_keystroke(std::vector<INPUT_RECORD> &out, const Key &key, char ch, DWORD held,
                      const Modifier (&order)[N], DWORD own = 0) {
    DWORD state = 0;
    for (const Modifier &m : order)
        if (held & m.flag) {
            state |= m.flag;
            out.push_back(key_record(true, m.key, 0, state));
        }
    const DWORD key_state = state | (key.enhanced ? ENHANCED_KEY : 0);
    out.push_back(key_record(true, key, ch, key_state | own));
    out.push_back(key_record(false, key, ch, key_state));
    for (std::size_t i = N; i-- > 0;)
        if (held & order[i].flag) {
            state &= ~order[i].flag;
            out.push_back(key_record(false, order[i].key, 0, state));
        }
}

} // namespace wincon::us_keyboard

#endif

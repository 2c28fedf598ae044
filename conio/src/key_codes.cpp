// Key records to key codes in the three conventions.
//
// The default convention reads the character byte alone: a key without one is 224 and its
// virtual-key code. DOS and the C runtime read the virtual-key code and the control-key state
// through the PC keyboard's table below: a key with Alt (and no Ctrl, so AltGr keeps its
// character) that has an Alt code gives 0 and that code; a key of the table gives 0 and its
// code for the Ctrl, Shift or plain column (in that order of precedence); any other key its
// character, and a key with neither (Shift, Ctrl, Alt, Caps Lock and the like alone) nothing.
#include "key_codes.h"

namespace conio {

namespace {

constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// A key's PC keyboard codes; 0 where the key gives its character (or nothing) instead.
struct pc_key {
    WORD vk;
    unsigned char plain, shift, ctrl, alt;
    bool navigation; // a grey key of the navigation block
};

constexpr pc_key kPcKeys[] = {
    {0x70, 59, 84, 94, 104, false},   {0x71, 60, 85, 95, 105, false},
    {0x72, 61, 86, 96, 106, false},   {0x73, 62, 87, 97, 107, false},
    {0x74, 63, 88, 98, 108, false},   {0x75, 64, 89, 99, 109, false},
    {0x76, 65, 90, 100, 110, false},  {0x77, 66, 91, 101, 111, false},
    {0x78, 67, 92, 102, 112, false},  {0x79, 68, 93, 103, 113, false},
    {0x7A, 133, 135, 137, 139, false}, {0x7B, 134, 136, 138, 140, false},
    {0x24, 71, 71, 119, 151, true},   {0x26, 72, 72, 141, 152, true},
    {0x21, 73, 73, 132, 153, true},   {0x25, 75, 75, 115, 155, true},
    {0x27, 77, 77, 116, 157, true},   {0x23, 79, 79, 117, 159, true},
    {0x28, 80, 80, 145, 160, true},   {0x22, 81, 81, 118, 161, true},
    {0x2D, 82, 82, 146, 162, true},   {0x2E, 83, 83, 147, 163, true},
    {0x09, 0, 15, 148, 0, false},     // Tab: a character unless Shift or Ctrl
    {0x08, 0, 0, 0, 14, false},       // Backspace
    {0x0D, 0, 0, 0, 28, false},       // Enter
    {0xBD, 0, 0, 0, 130, false},      // -
    {0xBB, 0, 0, 0, 131, false},      // =
};

const pc_key *pc_key_of(WORD vk) {
    for (const pc_key &k : kPcKeys)
        if (k.vk == vk)
            return &k;
    return nullptr;
}

// Alt with a letter or a digit: the codes of the keyboard's rows.
int alt_letter_or_digit(WORD vk) {
    static constexpr char rows[][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr int first[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (vk == static_cast<unsigned char>(rows[r][i]))
                return first[r] + i;
    if (vk >= '1' && vk <= '9')
        return 120 + (vk - '1');
    if (vk == '0')
        return 129;
    return 0;
}

key_codes pc_codes(const KEY_EVENT_RECORD &key, key_form form) {
    const DWORD state = key.dwControlKeyState;
    const pc_key *k = pc_key_of(key.wVirtualKeyCode);
    int code = 0;
    if ((state & kAlt) && !(state & kCtrl))
        code = k ? k->alt : alt_letter_or_digit(key.wVirtualKeyCode);
    if (code == 0 && k)
        code = (state & kCtrl) ? k->ctrl : (state & SHIFT_PRESSED) ? k->shift : k->plain;
    if (code != 0) {
        const bool grey = k && k->navigation && (state & ENHANCED_KEY);
        return {2, form == key_form::runtime && grey ? 0xE0 : 0, code};
    }
    if (key.uChar.AsciiChar == 0)
        return {0, 0, 0};
    const unsigned char byte = static_cast<unsigned char>(key.uChar.AsciiChar);
    // DOS keeps the default convention's signed characters; the runtime's are 0 to 255.
    return {1, form == key_form::runtime ? byte : static_cast<signed char>(byte), 0};
}

} // namespace

key_codes codes_of(const KEY_EVENT_RECORD &key, key_form form) {
    if (form != key_form::standard)
        return pc_codes(key, form);
    if (key.uChar.AsciiChar != 0)
        return {1, static_cast<signed char>(key.uChar.AsciiChar), 0};
    return {2, 224, key.wVirtualKeyCode};
}

bool is_extended_lead(int code, key_form form) {
    switch (form) {
    case key_form::standard:
        return code == 224;
    case key_form::dos:
        return code == 0;
    case key_form::runtime:
        return code == 0 || code == 0xE0;
    }
    return false;
}

int left_arrow_code(key_form form) { return form == key_form::standard ? 0x25 : 75; }

} // namespace conio

// The character keys of the US keyboard layout that are neither letters nor digits, and what
// Shift makes of the digits: the key decoder and the testing keyboard type with the same keys.
#ifndef CONIO_CONSOLE_US_LAYOUT_H
#define CONIO_CONSOLE_US_LAYOUT_H

#include "wincon_api.h"

namespace wincon::us_layout {

// A punctuation key: its unshifted and shifted characters, virtual-key and scan code.
struct PunctuationKey {
    char plain, shifted;
    WORD vk, scan;
};

inline constexpr PunctuationKey punctuation[] = {
    {';', ':', 0xBA, 0x27},  {'=', '+', 0xBB, 0x0D}, {',', '<', 0xBC, 0x33},
    {'-', '_', 0xBD, 0x0C},  {'.', '>', 0xBE, 0x34}, {'/', '?', 0xBF, 0x35},
    {'`', '~', 0xC0, 0x29},  {'[', '{', 0xDB, 0x1A}, {'\\', '|', 0xDC, 0x2B},
    {']', '}', 0xDD, 0x1B},  {'\'', '"', 0xDE, 0x28},
};

// What Shift makes of the digits 0 to 9.
inline constexpr char shifted_digits[] = ")!@#$%^&*(";

} // namespace wincon::us_layout

#endif

// The key codes a key-down gives in each of the library's three conventions: the default one
// (a character, or 224 and the virtual-key code), DOS (a character, or 0 and the PC keyboard
// code) and the Windows C runtime's (as DOS, with 0xE0 leading the grey navigation keys).
#ifndef CONIO_SRC_KEY_CODES_H
#define CONIO_SRC_KEY_CODES_H

#include "console_platform.h"

namespace conio {

enum class key_form { standard, dos, runtime };

// One, two or no codes: a key that gives nothing (a modifier alone, in the DOS and runtime
// forms) is passed over by every reader of keys.
struct key_codes {
    int count;
    int first;
    int second;
};

key_codes codes_of(const KEY_EVENT_RECORD &key, key_form form);

// Whether a code read in `form` can lead an extended key: 224, or 0 and 0xE0.
bool is_extended_lead(int code, key_form form);

// The second code of the left arrow in `form`, which line input takes as a rub-out.
int left_arrow_code(key_form form);

} // namespace conio

#endif

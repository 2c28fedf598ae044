// What the key input offers the library's other readers of keys (line input, cscanf, the DOS
// form and the C runtime's names).
#ifndef CONIO_SRC_KEYBOARD_H
#define CONIO_SRC_KEYBOARD_H

#include "key_codes.h"

namespace conio {

// getch's work in a key convention, telling a read that failed from the key code -1 (the
// character byte 0xFF): stores the next key code and returns true, or stores -1 and returns
// false when the input can deliver nothing (not a console, gone, or a failed read).
bool read_key(int &code, key_form form = key_form::standard);

// Whether `code`, just returned by read_key, led an extended key whose second code now waits
// in the push-back slot; if so, takes that second code into `second`.
bool take_extended_key(int code, key_form form, int &second);

// The key test in a convention: 1 when a key that gives a code waits, else 0.
int key_test(key_form form);

// The console input in raw mode for the life of the object, when the library's reads must
// switch it themselves: in the DOS and runtime forms, and whenever start-up kept the
// program's modes. The program's mode comes back at the end; nested reads switch once.
class raw_input {
public:
    explicit raw_input(key_form form);
    ~raw_input();
    raw_input(const raw_input &) = delete;
    raw_input &operator=(const raw_input &) = delete;

private:
    bool switched_ = false;
};

} // namespace conio

#endif

// What the key input offers the library's other readers of keys (line input).
#ifndef CONIO_SRC_KEYBOARD_H
#define CONIO_SRC_KEYBOARD_H

namespace conio {

// The code getch returns for a key without a character; its virtual-key code follows.
constexpr int extended_key_code = 224;

// getch's work, telling a read that failed from the key code -1 (the character byte 0xFF):
// stores the next key code and returns true, or stores -1 and returns false when the input
// can deliver nothing (not a console, gone, or a failed read).
bool read_key(int &code);

} // namespace conio

#endif

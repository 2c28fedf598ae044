// The library's readers of keys in a key convention, for their default names, the DOS form
// and the C runtime's names.
#ifndef CONIO_SRC_KEY_READERS_H
#define CONIO_SRC_KEY_READERS_H

#include "key_codes.h"

#include <cstdarg>

namespace conio {

// cgets reading keys in `form`.
char *read_line(char *buffer, key_form form);

// cscanf reading keys in `form`, echoed with putch, or in the runtime's form with _putch.
int scan_keyboard(key_form form, const char *format, va_list args);

} // namespace conio

#endif

// Key input: key events to key codes, push-back, echo, the key test and the input flush.
#include "library_state.h"

namespace conio {
int ungot_pending = 0;
int ungot_char = 0;
int kbhit_count = 0;
} // namespace conio

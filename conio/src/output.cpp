// Character output: putch and cputs with their two engines, cprintf.
#include "library_state.h"

extern "C" {
int wscroll = 1;
}

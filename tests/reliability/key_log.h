// What the reliability probes share beside the log: every key code getch returns, one a note,
// until q or the end of the console input.
#ifndef CONIO_TESTS_RELIABILITY_KEY_LOG_H
#define CONIO_TESTS_RELIABILITY_KEY_LOG_H

#include <conio.h>

#include "probe_log.h"

namespace probe {

inline void note_keys_until_q() {
    for (;;) {
        int key = getch();
        note("key %d", key);
        if (key == 'q' || key == -1)
            break;
    }
}

} // namespace probe

#endif

/* Scattered single-cell writes through the console library: place the cursor, set the colour,
 * write one character. The window does not scroll when the bottom-right cell is written. */
#include <conio.h>

#include "workload.h"

int main(int argc, char **argv) {
    int writes = workload_count(argc, argv, 1, SCATTER_WRITES);
    wscroll = 0;
    for (int i = 0; i < writes; ++i) {
        struct scatter_write w = scatter_at(i);
        gotoxy(w.x + 1, w.y + 1);
        textattr(w.attribute);
        putch(w.ch);
    }
    return 0;
}

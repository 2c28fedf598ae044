/* Full-screen frames through the console library: every frame is built in memory and copied
 * to the screen with one puttext. */
#include <conio.h>

#include "workload.h"

int main(int argc, char **argv) {
    int frames = workload_count(argc, argv, 1, FRAME_COUNT);
    static unsigned char cells[SCREEN_WIDTH * SCREEN_HEIGHT * 2];
    for (int f = 0; f < frames; ++f) {
        frame_cells(f, cells);
        puttext(1, 1, SCREEN_WIDTH, SCREEN_HEIGHT, cells);
    }
    return 0;
}

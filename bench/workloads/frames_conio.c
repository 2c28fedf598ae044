/* Full-screen frames through the console library: every frame is built in memory and copied
 * to the screen with one puttext. */
#include <conio.h>

#include "workload.h"

int main(int argc, char **argv) {
    int frames = workload_count(argc, argv, 1, FRAME_COUNT);
    static unsigned char cells[SCREEN_WIDTH * SCREEN_HEIGHT * 2];
    for (int f = 0; f < frames; ++f) {
        unsigned char *cell = cells;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                *cell++ = (unsigned char)frame_char(f, x, y);
                *cell++ = (unsigned char)frame_attribute(f, x, y);
            }
        puttext(1, 1, SCREEN_WIDTH, SCREEN_HEIGHT, cells);
    }
    return 0;
}

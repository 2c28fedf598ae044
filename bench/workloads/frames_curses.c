/* The curses peer of the full-screen frames: every cell of every frame written with mvaddch.
 * Usage: frames-curses each|end|16ms [frames]. */
#include "curses_peer.h"
#include "workload.h"

int main(int argc, char **argv) {
    enum peer_refresh mode = peer_refresh_mode(argc, argv);
    int frames = workload_count(argc, argv, 2, FRAME_COUNT);
    peer_start();
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                mvaddch(y, x,
                        (chtype)(unsigned char)frame_char(f, x, y) | peer_attr(frame_attribute(f, x, y)));
        peer_unit_done(stdscr, mode);
    }
    peer_finish(stdscr);
    return 0;
}

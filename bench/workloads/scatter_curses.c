/* The curses peer of the scattered writes: one mvaddch per write, a refresh after every
 * SCATTER_PER_FRAME writes. Usage: scatter-curses each|end|16ms [writes]. */
#include "curses_peer.h"
#include "workload.h"

int main(int argc, char **argv) {
    enum peer_refresh mode = peer_refresh_mode(argc, argv);
    int writes = workload_count(argc, argv, 2, SCATTER_WRITES);
    peer_start();
    for (int i = 0; i < writes; ++i) {
        struct scatter_write w = scatter_at(i);
        mvaddch(w.y, w.x, (chtype)(unsigned char)w.ch | peer_attr(w.attribute));
        if ((i + 1) % SCATTER_PER_FRAME == 0)
            peer_unit_done(stdscr, mode);
    }
    peer_finish(stdscr);
    return 0;
}

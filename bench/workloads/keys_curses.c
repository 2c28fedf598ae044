/* The curses peer of the key round trip: wait for a key, show the count and the key, until
 * Enter. */
#include "curses_peer.h"
#include "workload.h"

int main(void) {
    int count = 0;
    int last = '-';
    peer_start();
    for (;;) {
        mvprintw(KEYS_ROW - 1, 0, KEYS_FORMAT, count, last);
        refresh();
        int c = getch();
        if (c == '\r' || c == ERR)
            break;
        ++count;
        last = c;
    }
    endwin();
    return 0;
}

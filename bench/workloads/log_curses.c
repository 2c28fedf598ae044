/* The curses peer of the scrolling log: a scrolling 78 x 13 window at screen columns 2-79,
 * rows 9-21, the same lines in the same colours. Usage: log-curses each|end|16ms [lines]. */
#include "curses_peer.h"
#include "workload.h"

int main(int argc, char **argv) {
    enum peer_refresh mode = peer_refresh_mode(argc, argv);
    int lines = workload_count(argc, argv, 2, LOG_LINES);
    char words[LOG_WORDS_MAX + 1];
    peer_start();
    WINDOW *log = newwin(LOG_BOTTOM - LOG_TOP + 1, LOG_RIGHT - LOG_LEFT + 1, LOG_TOP - 1,
                         LOG_LEFT - 1);
    scrollok(log, TRUE);
    for (int i = 0; i < lines; ++i) {
        log_line_words(i, words);
        wattrset(log, peer_attr(log_line_attribute(i)));
        wprintw(log, "%6d %s\n", i + 1, words);
        peer_unit_done(log, mode);
    }
    peer_finish(log);
    return 0;
}

/* What the curses peers share: start-up, the console attributes as curses colour pairs, and
 * the three ways of refreshing that the benchmarks compare (after every unit of work, once at
 * the end, or at most every 16 ms). */
#ifndef CONIO_BENCH_CURSES_PEER_H
#define CONIO_BENCH_CURSES_PEER_H

#include <curses.h>
#include <string.h>
#include <time.h>

enum peer_refresh { PEER_REFRESH_EACH, PEER_REFRESH_END, PEER_REFRESH_16MS };

/* "each", "end" or "16ms"; anything else is "each". */
static inline enum peer_refresh peer_refresh_mode(int argc, char **argv) {
    if (argc > 1 && strcmp(argv[1], "end") == 0)
        return PEER_REFRESH_END;
    if (argc > 1 && strcmp(argv[1], "16ms") == 0)
        return PEER_REFRESH_16MS;
    return PEER_REFRESH_EACH;
}

static inline void peer_start(void) {
    initscr();
    raw();
    noecho();
    nonl();
    start_color();
    use_default_colors();
}

/* A console colour (blue in bit 0, red in bit 2) as a curses colour (red in bit 0). */
static inline short peer_colour(int console) {
    return (short)((console & 1) << 2 | (console & 2) | (console & 4) >> 2 | (console & 8));
}

/* The curses attribute that draws a console attribute: 7 in the terminal's default colours,
 * any other in its own colour pair, made on first use (pair numbers 1 to 255: the attribute
 * itself, with 0 in pair 7). */
static inline attr_t peer_attr(int attribute) {
    static unsigned char made[256];
    attribute &= 0xFF;
    if (attribute == 7)
        return COLOR_PAIR(0);
    short pair = (short)(attribute == 0 ? 7 : attribute);
    if (!made[attribute]) {
        init_pair(pair, peer_colour(attribute & 0x0F), peer_colour(attribute >> 4));
        made[attribute] = 1;
    }
    return COLOR_PAIR(pair);
}

static inline double peer_seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Called after every unit of work (a line, a frame): refreshes as the mode says. */
static inline void peer_unit_done(WINDOW *window, enum peer_refresh mode) {
    static double last = 0;
    if (mode == PEER_REFRESH_EACH) {
        wrefresh(window);
    } else if (mode == PEER_REFRESH_16MS) {
        double now = peer_seconds();
        if (now - last >= 0.016) {
            wrefresh(window);
            last = now;
        }
    }
}

/* The last refresh, and the terminal handed back. */
static inline void peer_finish(WINDOW *window) {
    wrefresh(window);
    endwin();
}

#endif

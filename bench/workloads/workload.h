/* What the benchmark workloads draw, shared by the console library's programs, their curses
 * peers and the runner, so that every pair draws the same final screen. Everything is a pure
 * function of its arguments: no state, no randomness between runs. C99 and C++. */
#ifndef CONIO_BENCH_WORKLOAD_H
#define CONIO_BENCH_WORKLOAD_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* The scrolling log: a window of 78 x 13 cells at screen columns 2-79, rows 9-21. */
#define LOG_LEFT 2
#define LOG_TOP 9
#define LOG_RIGHT 79
#define LOG_BOTTOM 21
#define LOG_LINES 20000

/* Full-screen frames and scattered writes on the whole 80 x 25 screen. */
#define SCREEN_WIDTH 80
#define SCREEN_HEIGHT 25
#define FRAME_COUNT 1000
#define SCATTER_WRITES 100000
#define SCATTER_PER_FRAME 100

/* The key round trip: after every key the program shows the count of keys and the last key
 * in this row, as KEYS_FORMAT; Enter ends it. */
#define KEYS_ROW 12
#define KEYS_FORMAT "key %06d %c"
#define KEYS_COUNT 2000

/* A well-mixed 32-bit hash. */
static inline uint32_t workload_hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

/* Line i of the log (counted from 0): its attribute and the words after its number, 20 to 68
 * characters, so that with the six-digit number in front it never reaches the right edge. */
static inline int log_line_attribute(int i) {
    static const int attributes[] = {0x07, 0x0A, 0x0E, 0x0B, 0x0F, 0x0C, 0x07, 0x03};
    return attributes[workload_hash((uint32_t)i) % 8u];
}

#define LOG_WORDS_MAX 68
static inline void log_line_words(int i, char text[LOG_WORDS_MAX + 1]) {
    static const char *const words[] = {"request", "served", "in",     "ms",    "from",  "cache",
                                        "user",    "login",  "failed", "retry", "disk",  "sync",
                                        "ok",      "queue",  "depth",  "worker", "idle", "GET",
                                        "/index",  "200",    "404",    "timeout"};
    uint32_t h = workload_hash((uint32_t)i * 2654435761u + 17u);
    size_t target = 20 + h % 49u, length = 0;
    text[0] = '\0';
    for (uint32_t k = 1; length < target; ++k) {
        const char *w = words[workload_hash(h + k) % (sizeof words / sizeof words[0])];
        size_t n = strlen(w);
        if (length + n + 1 > LOG_WORDS_MAX)
            break;
        if (length > 0)
            text[length++] = ' ';
        memcpy(text + length, w, n + 1);
        length += n;
    }
}

/* Cell (x, y) of frame f (all counted from 0): a printable character and an attribute of 16
 * foreground and 8 background colours, both changing from frame to frame. */
static inline char frame_char(int f, int x, int y) {
    return (char)('A' + (uint32_t)(x * 3 + y * 5 + f * 7) % 26u);
}

static inline int frame_attribute(int f, int x, int y) {
    int foreground = 1 + (x / 6 + y / 3 + f / 2) % 15;
    int background = (x / 16 + y / 5 + f / 8) % 8;
    return background << 4 | foreground;
}

/* Frame f as puttext takes it: character and attribute bytes, row by row. */
static inline void frame_cells(int f, unsigned char cells[SCREEN_WIDTH * SCREEN_HEIGHT * 2]) {
    unsigned char *cell = cells;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            *cell++ = (unsigned char)frame_char(f, x, y);
            *cell++ = (unsigned char)frame_attribute(f, x, y);
        }
}

/* Write i of the scattered writes: a position, a character and a colour on black. */
struct scatter_write {
    int x, y;
    char ch;
    int attribute;
};

static inline struct scatter_write scatter_at(int i) {
    uint32_t h = workload_hash((uint32_t)i + 0x9E3779B9u);
    struct scatter_write w;
    w.x = (int)(h % SCREEN_WIDTH);
    w.y = (int)((h >> 8) % SCREEN_HEIGHT);
    w.ch = (char)('a' + (h >> 16) % 26u);
    w.attribute = 1 + (int)((h >> 24) % 15u);
    return w;
}

/* The key typed i-th (from 1). */
static inline char keys_key(int i) { return (char)('a' + (i - 1) % 26); }

/* The count given on the command line, or the default. */
static inline int workload_count(int argc, char **argv, int index, int fallback) {
    int n = 0;
    if (argc > index && sscanf(argv[index], "%d", &n) == 1 && n > 0)
        return n;
    return fallback;
}

#endif

/* The scrolling log through the console library: lines in changing colours written with
 * cprintf into a text window that is not full width, so every line past the 13th scrolls it. */
#include <conio.h>

#include "workload.h"

int main(int argc, char **argv) {
    int lines = workload_count(argc, argv, 1, LOG_LINES);
    char words[LOG_WORDS_MAX + 1];
    window(LOG_LEFT, LOG_TOP, LOG_RIGHT, LOG_BOTTOM);
    for (int i = 0; i < lines; ++i) {
        log_line_words(i, words);
        textattr(log_line_attribute(i));
        cprintf("%6d %s\r\n", i + 1, words);
    }
    return 0;
}

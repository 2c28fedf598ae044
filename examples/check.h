/* The examples' tests' one check: it reports a failed condition with its place and counts it,
 * so that a test program goes on and returns the verdict at the end. Plain C99. */
#ifndef EXAMPLE_CHECK_H
#define EXAMPLE_CHECK_H

#include <stdio.h>

static int failures = 0;

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #condition);                         \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

/* Prints the verdict; the program's exit status. */
static inline int check_verdict(void) {
    printf("%s\n", failures ? "some checks failed" : "all checks passed");
    return failures ? 1 : 0;
}

#endif

/* A test of your own console code, run against the in-memory console of conio_testing.h: the
 * code under test asks a question and waits for y or n; the tests type keys and read the screen
 * back. It is an ordinary program that returns 0 when every check holds, so any test runner
 * runs it (here ctest). Plain C99; not on Windows, where no in-memory console exists. */
#include <conio.h>
#include <conio_testing.h>

#include "check.h"

#include <stdio.h>
#include <string.h>

/* The code under test: a question in bright white on blue; any other key beeps. Returns 1 for
 * yes, 0 for no, -1 when the input has ended. */
static int ask_yes_no(const char *question) {
    textattr(WHITE + (BLUE << 4));
    cputs(question);
    cputs(" [y/n] ");
    for (;;) {
        int c = getch();
        if (c == 'y' || c == 'Y') {
            cputs("yes");
            return 1;
        }
        if (c == 'n' || c == 'N') {
            cputs("no");
            return 0;
        }
        if (c == -1)
            return -1;
        if (c == 224)
            getch(); /* the code of a key without a character */
        putch('\a');
    }
}

/* The tests. */
static void other_keys_beep_until_the_answer(void) {
    char row[64];
    conio_testing_begin(40, 5);
    conio_testing_type("x");
    conio_testing_press(CONIO_KEY_LEFT, 0);
    conio_testing_type("Y");

    CHECK(ask_yes_no("Quit?") == 1);
    conio_testing_row(1, row, sizeof row);
    CHECK(strcmp(row, "Quit? [y/n] yes") == 0);
    CHECK(conio_testing_attr(1, 1) == 0x1F);
    CHECK(conio_testing_bells() == 2);
    CHECK(conio_testing_keys_pending() == 0);
    conio_testing_end();
}

static void a_long_question_wraps_in_its_window(void) {
    char screen[256];
    int x = 0, y = 0;
    conio_testing_begin(30, 6);
    window(11, 2, 30, 6);
    conio_testing_type("n");

    CHECK(ask_yes_no("Delete all files?") == 0);
    conio_testing_screen(screen, sizeof screen);
    CHECK(strcmp(screen, "\n          Delete all files? [y\n          /n] no\n") == 0);
    conio_testing_cursor(&x, &y);
    CHECK(x == 17 && y == 3);
    conio_testing_end();
}

static void the_end_of_input_is_no_answer(void) {
    conio_testing_begin(40, 5);
    CHECK(ask_yes_no("Continue?") == -1);
    conio_testing_end();
}

int main(void) {
    other_keys_beep_until_the_answer();
    a_long_question_wraps_in_its_window();
    the_end_of_input_is_no_answer();
    return check_verdict();
}

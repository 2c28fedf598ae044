/* A test of the menu of menu.h on the in-memory console of conio_testing.h: keys are queued,
 * the menu runs, and the screen is read back, text and colours. It runs with the project's
 * tests (ctest); plain C99, not on Windows, where no in-memory console exists. */
#include "menu.h"

#include <conio.h>
#include <conio_testing.h>

#include "check.h"

#include <stdio.h>
#include <string.h>

static const char *const items[] = {"Open", "Save", "Quit"};

/* The menu at (3, 2) of a 30x8 console. */
static int run_menu(void) { return menu_choose("File", items, 3, 3, 2); }

/* Whether row y of the screen, from column x on, shows text in the attribute. */
static int shows(int x, int y, const char *text, int attribute) {
    for (int i = 0; text[i] != '\0'; ++i)
        if (conio_testing_char(x + i, y) != (unsigned char)text[i] ||
            conio_testing_attr(x + i, y) != attribute)
            return 0;
    return 1;
}

static void the_box_and_the_first_item_chosen(void) {
    char row[64];
    conio_testing_begin(30, 8);
    conio_testing_type("\r");
    CHECK(run_menu() == 0);
    conio_testing_row(2, row, sizeof row);
    CHECK(strcmp(row, "  \xDA\xC4 File \xC4\xBF") == 0);
    CHECK(shows(4, 3, " Open  ", BLACK + (CYAN << 4)));
    CHECK(shows(4, 4, " Save  ", WHITE + (BLUE << 4)));
    conio_testing_row(6, row, sizeof row);
    CHECK(strcmp(row, "  \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9") == 0);
    CHECK(conio_testing_cursor_visible() == 1); /* shown again afterwards */
    conio_testing_end();
}

static void arrows_move_and_wrap(void) {
    static const struct {
        int keys[4];
        int chosen;
    } cases[] = {
        {{CONIO_KEY_DOWN, 0}, 1},
        {{CONIO_KEY_DOWN, CONIO_KEY_DOWN, CONIO_KEY_DOWN, 0}, 0},
        {{CONIO_KEY_UP, 0}, 2},
        {{CONIO_KEY_END, CONIO_KEY_UP, 0}, 1},
        {{CONIO_KEY_DOWN, CONIO_KEY_HOME, 0}, 0},
        {{CONIO_KEY_LEFT, CONIO_KEY_DOWN, 0}, 1}, /* a key the menu has no use for */
    };
    for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
        conio_testing_begin(30, 8);
        for (int k = 0; cases[c].keys[k] != 0; ++k)
            conio_testing_press(cases[c].keys[k], 0);
        conio_testing_type("x\r");
        const int chosen = run_menu();
        if (chosen != cases[c].chosen)
            printf("case %u: chose %d\n", (unsigned)c, chosen);
        CHECK(chosen == cases[c].chosen);
        /* Only the chosen item is highlighted. */
        for (int i = 0; i < 3; ++i)
            CHECK(conio_testing_attr(5, 3 + i) ==
                  (i == chosen ? BLACK + (CYAN << 4) : WHITE + (BLUE << 4)));
        conio_testing_end();
    }
}

static void esc_and_the_end_of_input_choose_nothing(void) {
    conio_testing_begin(30, 8);
    conio_testing_press(CONIO_KEY_DOWN, 0);
    conio_testing_type("\033");
    CHECK(run_menu() == -1);
    conio_testing_end();

    conio_testing_begin(30, 8);
    CHECK(run_menu() == -1);
    conio_testing_end();
}

static void the_window_and_colours_come_back(void) {
    text_info info;
    conio_testing_begin(30, 8);
    window(1, 1, 30, 7);
    textattr(YELLOW);
    conio_testing_type("\r");
    run_menu();
    gettextinfo(&info);
    CHECK(info.winleft == 1 && info.wintop == 1 && info.winright == 30 && info.winbottom == 7);
    CHECK(info.attribute == YELLOW);
    conio_testing_end();
}

int main(void) {
    the_box_and_the_first_item_chosen();
    arrows_move_and_wrap();
    esc_and_the_end_of_input_choose_nothing();
    the_window_and_colours_come_back();
    return check_verdict();
}

/* A user's program: starts the library on an in-memory console, sets a text window, writes in
 * it, reads keys, and checks what the console shows. Exits 0 when all is as expected. */
#include <conio.h>
#include <conio_testing.h>

#include <stdio.h>
#include <string.h>

static int failures = 0;

static void expect(int condition, const char *what) {
    if (!condition) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

int main(void) {
    text_info info;
    int x = 0, y = 0;
    char row[64];

    expect(conio_testing_begin(40, 12) == 0, "an in-memory console of 40 x 12");
    gettextinfo(&info);
    expect(info.screenwidth == 40 && info.screenheight == 12, "gettextinfo reports its size");

    window(5, 3, 20, 8);
    gotoxy(2, 3);
    conio_testing_cursor(&x, &y);
    expect(x == 6 && y == 5, "gotoxy counts from the window's corner");
    expect(wherex() == 2 && wherey() == 3, "wherex and wherey report window coordinates");

    cputs("hi");
    conio_testing_row(5, row, sizeof row);
    expect(strcmp(row, "     hi") == 0, "cputs writes at the cursor");

    conio_testing_type("q");
    conio_testing_press(CONIO_KEY_F1, 0);
    expect(getch() == 'q', "getch reads a typed key");
    expect(getch() == 224 && getch() == CONIO_KEY_CODE(CONIO_KEY_F1), "and a key without a character");

    conio_testing_end();
    if (failures == 0)
        printf("consumer: all checks passed\n");
    return failures == 0 ? 0 : 1;
}

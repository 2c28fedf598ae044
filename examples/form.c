/* A form: the frame and the title drawn with the library, the questions asked with printf at
 * places set with gotoxy, the answers read with scanf, a summary printed with printf.
 *
 * Built with CONIO_DOS, as a DOS program is. The library's own start-up switches the console
 * input to raw key events for good (no echo, no line editing, Enter arrives as a carriage
 * return), which getch needs and scanf cannot live with: it would read the keys unechoed and
 * never see a line end. With CONIO_DOS the input is raw only while the library itself reads
 * keys, so scanf gets the console's line editor in between: the keys echo at the cursor,
 * Backspace rubs out, Enter ends the line.
 *
 * What printf writes lands at the console cursor, where gotoxy put it, in the console's own
 * colours (not the library's textattr). Plain C99. */
#include <conio.h>

#include <stdio.h>

/* Asks at (x, y) and reads the answer with scanf's format; 1 when it matched. The rest of the
 * line, the Enter included, is read too, so the next question starts afresh. */
static int ask(int x, int y, const char *question, const char *format, void *answer) {
    gotoxy(x, y);
    printf("%s", question);
    const int matched = scanf(format, answer);
    int c;
    while ((c = getchar()) != '\n' && c != EOF)
        ;
    return matched == 1 && c != EOF;
}

int main(void) {
    char name[32];
    int age = 0;
    double height = 0;

    clrscr();
    textattr(WHITE + (BLUE << 4));
    clreol();
    cputs(" Registration");
    normvideo();
    gotoxy(3, 3);
    cputs("Answer each question and press Enter.");

    if (!ask(3, 5, "Name:    ", "%31s", name) || !ask(3, 6, "Age:     ", "%d", &age) ||
        !ask(3, 7, "Height:  ", "%lf", &height)) {
        gotoxy(3, 9);
        printf("That was not an answer.\n");
        return 1;
    }

    gotoxy(3, 9);
    printf("Thank you, %s: %d years, %.2f m.", name, age, height);
    gotoxy(3, 11);
    textattr(YELLOW);
    cputs("Press a key to finish.");
    normvideo();
    getch();
    gotoxy(1, 13);
    return 0;
}

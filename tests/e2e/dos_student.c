/* A DOS-era record program, built unchanged with CONIO_DOS: it clears the screen, reads a name
 * with fgets and an age with scanf (the console's line editing: echo in place, Backspace,
 * Enter), then keys with getch in DOS codes, and prints what it got with printf. Plain C99. */
#include <conio.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    char name[40];
    int age = 0;
    clrscr();
    printf("Name: ");
    fflush(stdout);
    if (!fgets(name, sizeof name, stdin))
        return 2;
    name[strcspn(name, "\n")] = '\0';
    printf("Age: ");
    fflush(stdout);
    if (scanf("%d", &age) != 1)
        return 3;
    printf("Press an arrow key");
    fflush(stdout);
    int first = getch();
    int second = first == 0 ? getch() : -1;
    printf("\nSaved %s, %d; key %d %d\n", name, age, first, second);
    printf("Again? ");
    fflush(stdout);
    return getch() == 'n' ? 0 : 4;
}

// Reads keys with standard input that is not a console (a file, /dev/null, a pipe): every
// read must return at once with nothing. Exits 0 when all did; an alarm ends it should a read
// block or spin.
#include <conio.h>

#include <unistd.h>

int main() {
    alarm(5);
    if (getch() != -1)
        return 1;
    if (getche() != -1)
        return 2;
    if (kbhit() != 0)
        return 3;
    ungetch('x');
    if (getch() != 'x' || getch() != -1)
        return 4;
    char line[12] = {10};
    if (cgets(line) != line + 2 || line[1] != 0 || line[2] != '\0')
        return 5;
    return 0;
}

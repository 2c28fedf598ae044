/* Formatted input: cscanf reads whole numbers as they are typed, echoing each key, until a key
 * that cannot continue a number; then their count, sum and mean. Plain C99. */
#include <conio.h>

int main(void) {
    long number;
    double sum = 0;
    int count = 0;

    cputs("Type whole numbers separated by spaces, then a dot: ");
    while (cscanf("%ld", &number) == 1) {
        sum += number;
        ++count;
    }
    /* The key that ended the numbers was pushed back: take it. */
    getch();

    if (count == 0)
        cputs("\r\nNo numbers.\r\n");
    else
        cprintf("\r\n%d numbers, sum %.0f, mean %.2f\r\n", count, sum, sum / count);
    return 0;
}

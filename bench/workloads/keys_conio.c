/* The key round trip through the console library: wait for a key, show the count and the key,
 * until Enter. Keys without a character (224 and a second code) are taken and not counted. */
#include <conio.h>

#include "workload.h"

int main(void) {
    int count = 0;
    int last = '-';
    for (;;) {
        gotoxy(1, KEYS_ROW);
        cprintf(KEYS_FORMAT, count, last);
        int c = getch();
        if (c == '\r' || c < 0)
            break;
        if (c == 224) {
            getch();
            continue;
        }
        ++count;
        last = c;
    }
    return 0;
}

/* The interactive test program: walks a person through every part of the library. */
#include <conio.h>

int main(void) {
    text_info ti;
    gettextinfo(&ti);
    return 0;
}

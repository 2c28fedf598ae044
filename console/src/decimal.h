// Decimal numbers in escape sequences, written without the C library, so that a signal
// handler may write them too.
#ifndef CONIO_CONSOLE_DECIMAL_H
#define CONIO_CONSOLE_DECIMAL_H

namespace wincon {

// Writes the decimal digits of v (v >= 0) at p; returns the end.
inline char *put_number(char *p, int v) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

} // namespace wincon

#endif

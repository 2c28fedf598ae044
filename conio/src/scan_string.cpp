// The character, string and scanset conversions, and the reading of a scanset out of the format.
//
// A scanset lives in the kScanSetEnd bit of _scan_class: set on a character that ends a '['
// field. It stays as the last scanset left it until the next one rewrites all 256 codes.
#include "scan.h"

namespace conio {

const char *_scan_charset(const char *p) {
    const bool negated = *p == '^';
    if (negated)
        ++p;
    // A normal set ends the field on every character until it is listed; a negated set on none.
    for (unsigned char &c : _scan_class)
        c = negated ? c & ~kScanSetEnd : c | kScanSetEnd;
    auto mark = [negated](unsigned char ch) {
        unsigned char &c = _scan_class[ch];
        c = negated ? c | kScanSetEnd : c & ~kScanSetEnd;
    };

    // A leading ']' or '-' is a member, not the end of the set or a range.
    unsigned char previous = 0;
    if (*p == ']' || *p == '-') {
        previous = static_cast<unsigned char>(*p++);
        mark(previous);
    }
    for (; *p != ']'; ++p) {
        if (*p == '\0')
            return p;
        // A range a-b marks what lies between; b itself is marked as the next list character.
        // A backward range is no range: its '-' is a member.
        const auto ch = static_cast<unsigned char>(*p);
        const auto next = static_cast<unsigned char>(p[1]);
        if (ch == '-' && next != ']' && previous < next) {
            for (int between = previous + 1; between < next; ++between)
                mark(static_cast<unsigned char>(between));
        } else {
            mark(ch);
        }
        previous = ch;
    }
    return p + 1;
}

int _scan_string(char *dest, int letter, int width, const scan_input &in, int *eof) {
    *eof = 0;
    if (letter == 'c' && width == kScanWidthNone)
        width = 1;

    int ch = in.read();
    if (letter == 's')
        while (scan_is_space(ch))
            ch = in.read();

    auto stops = [letter](int c) {
        if (letter == 's')
            return scan_is_space(c);
        if (letter == '[')
            return (_scan_class[c] & kScanSetEnd) != 0;
        return false;
    };

    bool taken = false;
    for (;;) {
        if (ch == -1) {
            *eof = 1;
            break;
        }
        if (stops(ch)) {
            in.unread(ch);
            break;
        }
        taken = true;
        if (dest)
            *dest++ = static_cast<char>(ch);
        // A field ended by its width is not read beyond.
        if (--width <= 0)
            break;
        ch = in.read();
    }

    if (!taken)
        return 0;
    if (letter != 'c' && dest)
        *dest = '\0';
    return 1;
}

} // namespace conio

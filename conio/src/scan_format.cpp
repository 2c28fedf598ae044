// The format engine: literal text, whitespace, %%, %n, suppression with '*', widths, size
// modifiers and upper-case letters; every other conversion goes to _scan_number. It also owns
// the state the conversions share.
//
// Size classes follow the C types of the modifiers: 0 char, 1 short, 2 int, 4 long, 8 long long;
// 'z', 't' and a bare 'p' take the class of size_t, ptrdiff_t and a pointer.
#include "scan.h"

#include <conio.h>

#include <climits>
#include <clocale>
#include <cstddef>

namespace conio {

namespace {

constexpr std::array<unsigned char, 256> initial_class() {
    std::array<unsigned char, 256> classes{};
    for (int ch : {9, 10, 11, 12, 13, 32})
        classes[ch] = SCAN_SPACE;
    return classes;
}

// The class of the integer type of `bytes` bytes, preferring int, then long.
constexpr int class_of_size(std::size_t bytes) {
    return bytes == sizeof(int) ? 2 : bytes == sizeof(long) ? 4 : 8;
}
// 'z' reads as 'l' wherever size_t is as wide as long, even where int is too.
constexpr int size_t_class = sizeof(std::size_t) == sizeof(long) ? 4 : 8;
constexpr int ptrdiff_class = class_of_size(sizeof(std::ptrdiff_t));
constexpr int pointer_class = class_of_size(sizeof(void *));

bool is_format_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

void take_decimal_point() {
    const std::lconv *locale = std::localeconv();
    if (locale && locale->decimal_point && locale->decimal_point[0])
        _scan_decimal_point = locale->decimal_point[0];
}

// Reads the size modifier at f, leaving f on the conversion letter; 2 without one.
int read_size_class(const unsigned char *&f, bool &modified) {
    modified = true;
    switch (*f) {
    case 'l':
        return *++f == 'l' ? (++f, 8) : 4;
    case 'h':
        return *++f == 'h' ? (++f, 0) : 1;
    case 'L':
    case 'j':
        ++f;
        return 8;
    case 'z':
        ++f;
        return size_t_class;
    case 't':
        ++f;
        return ptrdiff_class;
    default:
        modified = false;
        return 2;
    }
}

} // namespace

int _scan_count = 0;
std::array<unsigned char, 256> _scan_class = initial_class();
char _scan_decimal_point = '.';

} // namespace conio

using namespace conio;

extern "C" int _scan_format(const char *format, void *arg, int (*get)(void *arg),
                            int (*unget)(int ch, void *arg), va_list args) {
    _scan_count = 0;
    take_decimal_point();
    const scan_input in{arg, get, unget};
    int assigned = 0;
    int eof = 0;
    // The result when the input ends: -1 before anything was assigned.
    auto at_end = [&assigned] { return assigned > 0 ? assigned : -1; };

    const auto *f = reinterpret_cast<const unsigned char *>(format);
    for (;;) {
        const unsigned char c = *f++;
        if (c == '\0')
            return assigned;

        if (is_format_space(c)) {
            int ch = in.read();
            while (scan_is_space(ch))
                ch = in.read();
            if (ch != -1)
                in.unread(ch);
            continue;
        }

        if (c != '%' || *f == '%') {
            if (c == '%')
                ++f;
            const int ch = in.read();
            if (ch == c)
                continue;
            if (ch == -1)
                return at_end();
            in.unread(ch);
            return assigned;
        }

        const bool suppressed = *f == '*';
        if (suppressed)
            ++f;

        int width = 0;
        for (; *f >= '0' && *f <= '9'; ++f)
            width = width > (INT_MAX - 9) / 10 ? INT_MAX : width * 10 + (*f - '0');
        if (width == 0)
            width = SCAN_WIDTH_NONE;

        bool modified = false;
        int size = read_size_class(f, modified);
        int letter;
        if (!modified && *f == '[') {
            letter = '[';
            f = reinterpret_cast<const unsigned char *>(
                _scan_charset(reinterpret_cast<const char *>(f + 1)));
        } else {
            letter = *f;
            if (letter == '\0')
                return -1;
            ++f;
        }

        if (letter >= 'A' && letter <= 'Z') {
            letter += 'a' - 'A';
            if (letter == 'd' || letter == 'i' || letter == 'o' || letter == 'u')
                size = size == 4 || size == 8 ? 8 : 4;
        }
        if (letter == 'p' && !modified)
            size = pointer_class;

        // The pointer is taken once the conversion is known to be complete, so a format that
        // ends inside one reads no argument the caller may not have passed.
        void *dest = suppressed ? nullptr : va_arg(args, void *);

        if (letter == 'n') {
            if (dest)
                scan_store_integer(dest, size, static_cast<std::uint64_t>(
                                                   static_cast<std::int64_t>(_scan_count)));
            continue;
        }
        if (!_scan_number(dest, letter, width, size, in, &eof))
            return eof ? at_end() : assigned;
        if (dest)
            ++assigned;
    }
}

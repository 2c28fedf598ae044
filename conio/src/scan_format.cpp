// The format engine: literal text, whitespace, %%, %n, suppression with '*', widths, size
// modifiers and upper-case letters; every other conversion goes to _scan_number. It also owns
// the state the conversions share.
//
// A modifier names the C type a conversion stores into, on every platform alike: for the integer
// letters and 'n' hh char, h short, none int, l long, ll and L long long, j intmax_t, z size_t,
// t ptrdiff_t, and a bare 'p' a pointer; 'D', 'I', 'O' and 'U' are the DOS long forms, 32 bits
// unless l, ll, L or j make them 64 (z and t keep their types); the floating letters store a
// float with none, h or t, a double with l or z, a long double with L, ll or j, and nothing
// with hh.
#include "scan.h"

#include <conio.h>

#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>

namespace conio {

namespace {

constexpr std::array<unsigned char, 256> initial_class() {
    std::array<unsigned char, 256> classes{};
    for (int ch : {9, 10, 11, 12, 13, 32})
        classes[ch] = kScanSpace;
    return classes;
}

bool is_format_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

void take_decimal_point() {
    const std::lconv *locale = std::localeconv();
    if (locale && locale->decimal_point && locale->decimal_point[0])
        _scan_decimal_point = locale->decimal_point[0];
}

// What each modifier stores into: the bytes of the integer letters and 'n', of 'D', 'I', 'O'
// and 'U', and the floating type.
struct modifier_store {
    std::size_t integer_bytes;
    std::size_t dos_long_bytes;
    scan_real real;
};
constexpr modifier_store kNoModifier{sizeof(int), 4, scan_real::as_float};
constexpr modifier_store kHhModifier{sizeof(char), 4, scan_real::nothing};
constexpr modifier_store kHModifier{sizeof(short), 4, scan_real::as_float};
constexpr modifier_store kLModifier{sizeof(long), 8, scan_real::as_double};
constexpr modifier_store kLlModifier{sizeof(long long), 8, scan_real::as_long_double};
constexpr modifier_store kJModifier{sizeof(std::intmax_t), 8, scan_real::as_long_double};
constexpr modifier_store kZModifier{sizeof(std::size_t), sizeof(std::size_t), scan_real::as_double};
constexpr modifier_store kTModifier{sizeof(std::ptrdiff_t), sizeof(std::ptrdiff_t),
                                    scan_real::as_float};
constexpr std::size_t kPointerBytes = sizeof(void *);

constexpr bool storable(std::size_t bytes) {
    return bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8;
}
static_assert(storable(sizeof(int)) && storable(sizeof(long)) && storable(sizeof(std::intmax_t)) &&
                  storable(sizeof(std::size_t)) && storable(sizeof(std::ptrdiff_t)) &&
                  storable(kPointerBytes),
              "every integer a modifier names is stored as 1, 2, 4 or 8 bytes");

// Reads the size modifier at f, leaving f on the conversion letter; null without one.
const modifier_store *read_modifier(const unsigned char *&f) {
    switch (*f) {
    case 'l':
        return *++f == 'l' ? (++f, &kLlModifier) : &kLModifier;
    case 'h':
        return *++f == 'h' ? (++f, &kHhModifier) : &kHModifier;
    case 'L':
        ++f;
        return &kLlModifier;
    case 'j':
        ++f;
        return &kJModifier;
    case 'z':
        ++f;
        return &kZModifier;
    case 't':
        ++f;
        return &kTModifier;
    default:
        return nullptr;
    }
}

// The object the conversion `letter` (as written) stores into under `modifier`.
scan_store store_of(const modifier_store *modifier, int letter) {
    const modifier_store &m = modifier ? *modifier : kNoModifier;
    if (letter == 'D' || letter == 'I' || letter == 'O' || letter == 'U')
        return {m.dos_long_bytes, m.real};
    if ((letter == 'p' || letter == 'P') && !modifier)
        return {kPointerBytes, m.real};
    return {m.integer_bytes, m.real};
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
            width = kScanWidthNone;

        const modifier_store *modifier = read_modifier(f);
        int letter;
        if (!modifier && *f == '[') {
            letter = '[';
            f = reinterpret_cast<const unsigned char *>(
                _scan_charset(reinterpret_cast<const char *>(f + 1)));
        } else {
            letter = *f;
            if (letter == '\0')
                return -1;
            ++f;
        }
        const scan_store store = store_of(modifier, letter);
        if (letter >= 'A' && letter <= 'Z')
            letter += 'a' - 'A';

        // The pointer is taken once the conversion is known to be complete, so a format that
        // ends inside one reads no argument the caller may not have passed.
        void *dest = suppressed ? nullptr : va_arg(args, void *);

        if (letter == 'n') {
            if (dest)
                scan_store_integer(dest, store.integer_bytes,
                                   static_cast<std::uint64_t>(static_cast<std::int64_t>(_scan_count)));
            continue;
        }
        if (!_scan_number(dest, letter, width, store, in, &eof))
            return eof ? at_end() : assigned;
        if (dest)
            ++assigned;
    }
}

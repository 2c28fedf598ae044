// The numeric conversions: decimal, octal and hexadecimal integers, 'i' with its 0 and 0x
// prefixes, and floating fields.
//
// The value is gathered in an unsigned 64-bit accumulator that wraps on overflow and is stored
// in as many bytes as the destination has; the accepted characters (a leading '-' included, a '+' not) are kept as
// text, from which floating values are computed. The text grows with the field, so a long field
// is read whole and converted as it was typed.
#include "scan.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace conio {

namespace {

bool is_floating(int letter) { return letter == 'e' || letter == 'f' || letter == 'g'; }

// The value of ch as a digit of base, or -1.
int digit_value(int ch, int base) {
    int d = -1;
    if (ch >= '0' && ch <= '9')
        d = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f')
        d = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F')
        d = ch - 'A' + 10;
    return d < base ? d : -1;
}

template <typename T> void store(void *dest, T value) { std::memcpy(dest, &value, sizeof value); }

void store_floating(void *dest, scan_real real, const std::string &text) {
    switch (real) {
    case scan_real::nothing:
        break;
    case scan_real::as_float:
        store(dest, static_cast<float>(std::atof(text.c_str())));
        break;
    case scan_real::as_double:
        store(dest, std::atof(text.c_str()));
        break;
    case scan_real::as_long_double:
        store(dest, std::strtold(text.c_str(), nullptr));
        break;
    }
}

} // namespace

void scan_store_integer(void *dest, std::size_t bytes, std::uint64_t value) {
    switch (bytes) {
    case 1:
        store(dest, static_cast<std::uint8_t>(value));
        break;
    case 2:
        store(dest, static_cast<std::uint16_t>(value));
        break;
    case 4:
        store(dest, static_cast<std::uint32_t>(value));
        break;
    default:
        store(dest, value);
        break;
    }
}

int _scan_number(void *dest, int letter, int width, scan_store target, const scan_input &in,
                 int *eof) {
    if (letter == 'c' || letter == 's' || letter == '[')
        return _scan_string(static_cast<char *>(dest), letter, width, in, eof);

    const bool floating = is_floating(letter);
    int base = letter == 'o' ? 8 : (letter == 'x' || letter == 'p') ? 16 : 10;
    std::uint64_t value = 0;
    std::string text;
    bool negative = false;
    bool exponent = false;
    int digits = 0;

    int ch = in.read();
    while (scan_is_space(ch))
        ch = in.read();
    if (ch == '-' || ch == '+') {
        negative = ch == '-';
        if (negative)
            text += '-';
        --width;
        ch = in.read();
    }

    // Every branch that goes on has accepted ch into the text and read the next character.
    for (int position = 1; --width >= 0; ++position) {
        if (ch == '0' && position == 1 && letter == 'i')
            base = 8;
        if ((ch == 'x' || ch == 'X') && position == 2 && (letter == 'i' || letter == 'x') &&
            value == 0) {
            base = 16;
        } else if (const int d = digit_value(ch, base); d >= 0) {
            ++digits;
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        } else if (floating && ch == static_cast<unsigned char>(_scan_decimal_point)) {
            ++digits;
        } else if (floating && (ch == 'e' || ch == 'E') && !exponent && digits > 0) {
            // The character after the exponent letter costs no width.
            exponent = true;
            text += static_cast<char>(ch);
            ch = in.read();
            if (ch != '+' && ch != '-' && !(ch >= '0' && ch <= '9'))
                break;
        } else {
            break;
        }
        text += static_cast<char>(ch);
        ch = in.read();
    }

    if (negative)
        value = 0 - value;
    *eof = ch == -1;
    if (ch != -1)
        in.unread(ch);

    if (text.empty() || text == "-")
        return 0;
    if (!dest)
        return 1;
    if (floating)
        store_floating(dest, target.real, text);
    else
        scan_store_integer(dest, target.integer_bytes, value);
    return 1;
}

} // namespace conio

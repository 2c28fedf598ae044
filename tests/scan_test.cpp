// The scan engine and its conversions, read from strings through callbacks of the tests' own,
// and checked against the C library's sscanf where the two agree.
#include "scan.h"

#include <conio.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Input from a string that checks the push-back rules: only the character just read, at most
// once between two reads.
struct StringInput {
    // The whole input. Bytes may have any value, because get hands them out as unsigned.
    std::string text;
    // Index of the next character to read. It goes up by one with a successful get and down by one
    // with an accepted unget, so rest() starts here.
    size_t pos = 0;
    size_t furthest = 0; // how far reading ever got: what lies beyond was never read
    // Set by a get that returned a character and cleared by a push-back or by the end of input. A
    // second unget in a row, or one after get has returned -1, therefore fails the test.
    bool may_unget = false;
    // When set, unget leaves pos where it is, so the character stays consumed. The return value is
    // 0 either way, so the engine cannot tell the difference.
    bool refuse_unget = false;

    explicit StringInput(std::string t) : text(std::move(t)) {}

    // The arg pointer is the address of the StringInput that scan() passes along with the
    // callbacks. At the end of the text it returns -1 and leaves pos alone, so further reads give
    // -1 again.
    static int get(void *arg) {
        auto &in = *static_cast<StringInput *>(arg);
        in.may_unget = in.pos < in.text.size();
        if (!in.may_unget)
            return -1;
        // A character that was pushed back and is read again must not count twice, hence the
        // maximum and not a plain increment. For "ab,c" under %[^,] the comma is read and
        // returned: pos ends at 2 while furthest stays 3.
        in.furthest = std::max(in.furthest, in.pos + 1);
        // Without the cast a byte such as 0xFF could come out negative where char is signed, and
        // 0xFF would look like the -1 that marks the end.
        return static_cast<unsigned char>(in.text[in.pos++]);
    }
    static int unget(int ch, void *arg) {
        auto &in = *static_cast<StringInput *>(arg);
        EXPECT_TRUE(in.may_unget) << "pushed back '" << char(ch) << "' without reading it";
        in.may_unget = false;
        if (in.refuse_unget)
            return 0;
        // The engine has to return the same character it was given, as an unsigned value. This
        // comparison runs before pos is lowered because pos - 1 is still the index of the last
        // character read.
        EXPECT_EQ(static_cast<unsigned char>(in.text[in.pos - 1]), ch);
        --in.pos;
        return 0;
    }
    std::string rest() const { return text.substr(pos); }
};

// Scans from any input that offers static get and unget callbacks.
template <typename Input> int scan(Input &in, const char *format, ...) {
    va_list args;
    va_start(args, format);
    // Both callbacks receive &in as their argument. The result is kept in a variable so that
    // va_end runs before the function returns.
    const int result = _scan_format(format, &in, Input::get, Input::unget, args);
    va_end(args);
    return result;
}

// Which printable characters the current scanset lets into a '[' field.
std::string scanset_members() {
    std::string members;
    // Membership is stored inverted: a character belongs to the set when its kScanSetEnd bit is
    // clear, since that bit marks what ends the field. The table holds the set loaded last, so
    // _scan_charset has to run before this.
    for (int ch = 0x20; ch < 0x7F; ++ch)
        if (!(conio::_scan_class[ch] & conio::kScanSetEnd))
            members += static_cast<char>(ch);
    return members;
}

// Builds its string in the same ascending order as scanset_members, so that the two can be
// compared directly.
std::string all_printable_but(const std::string &excluded) {
    std::string members;
    for (int ch = 0x20; ch < 0x7F; ++ch)
        if (excluded.find(static_cast<char>(ch)) == std::string::npos)
            members += static_cast<char>(ch);
    return members;
}

TEST(ScanCharset, ReadsMembersRangesAndTheEndOfTheSet) {
    // Some rows pin down less obvious rules. A ']' in first place, also after '^', is a member. A
    // backward range such as "z-a" is three plain characters. In "a-c-e" the second '-' continues
    // from c, which gives a to e without a '-'. A set with no ']' ends at the terminator, which is
    // not counted as consumed.
    struct Case {
        const char *set; // the format text after the '['
        std::string members;
        size_t consumed; // format characters the set takes, its ']' included
    } cases[] = {
        {"a-c]", "abc", 4},
        {"^,]", all_printable_but(","), 3},
        {"]x]", "]x", 3},
        {"-x]", "-x", 3},
        {"x-]", "-x", 3},
        {"z-a]", "-az", 4},
        {"a-cx-z]", "abcxyz", 7},
        {"a-c-e]", "abcde", 6},
        {" -\xff]", all_printable_but(""), 4}, // bytes compare unsigned
        {"^]a]", all_printable_but("]a"), 4},
        {"abc", "abc", 3},
        {"", "", 0},
        {"^", all_printable_but(""), 1},
        {"]", "]", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        // The returned pointer is just past what the set took, so its distance from the start is
        // the consumed count. The call also rewrites the class table that scanset_members reads
        // below.
        const char *end = conio::_scan_charset(c.set);
        EXPECT_EQ(end - c.set, static_cast<std::ptrdiff_t>(c.consumed));
        EXPECT_EQ(scanset_members(), c.members);
    }
}

// The first set admits everything but the space and the second admits just 'a', so most characters
// change membership between the calls. The answer of scan_is_space must not depend on that.
TEST(ScanCharset, LeavesTheWhitespaceClassAlone) {
    conio::_scan_charset("^ ]");
    conio::_scan_charset("a]");
    // The whole byte range is checked, so values above 127 must not count as whitespace either.
    // The codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
    for (int ch = 0; ch < 256; ++ch)
        EXPECT_EQ(conio::scan_is_space(ch), ch == ' ' || (ch >= 9 && ch <= 13)) << ch;
}

// A character, string or scanset field scanned into a buffer filled with '#'.
TEST(ScanString, CopiesFieldsAndReadsNoFurtherThanNeeded) {
    // A result of -1 means the input ended before the first field got a character, while 0 means a
    // character was there but did not fit. "%[^,]" must read the comma to find its end, but
    // "%2[^,]" stops at its width and does not look at the next character.
    struct Case {
        const char *format;
        const char *input;
        int result;
        // The terminator tells %c, which writes none, from %s and %[, which do. Expected strings
        // with a terminator are built with an explicit length because the plain constructor would
        // stop at the zero.
        std::string copied; // the buffer up to the first '#', a terminator included
        const char *rest;
        size_t furthest;
    } cases[] = {
        {"%3c", "abcd", 1, "abc", "d", 3},
        {"%c", " x", 1, " ", "x", 1},
        {"%30000c", "abc", 1, "a", "bc", 1},
        {"%5s", "abcdefg", 1, std::string("abcde\0", 6), "fg", 5},
        {"%s", "  hi ", 1, std::string("hi\0", 3), " ", 5},
        {"%s", "hi", 1, std::string("hi\0", 3), "", 2},
        {"%[^,]", "ab,c", 1, std::string("ab\0", 3), ",c", 3},
        {"%2[^,]", "abc", 1, std::string("ab\0", 3), "c", 2},
        {"%[a-c]", "abcd", 1, std::string("abc\0", 4), "d", 4},
        {"%[abc", "abx", 1, std::string("ab\0", 3), "x", 3},
        {"%[", "ab", 0, "", "ab", 1},
        {"%[^", "ab c", 1, std::string("ab c\0", 5), "", 4},
        {"%[x]", "abc", 0, "", "abc", 1},
        {"%s", "   ", -1, "", "", 3},
        {"%c", "", -1, "", "", 0},
        {"%lc%hs", "ab", 2, std::string("ab\0", 3), "", 2}, // modifiers change nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " on \"" + c.input + "\"");
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        StringInput in(c.input);
        // This row has two destinations that touch: %lc puts 'a' in the first byte without a
        // terminator and %hs puts "b" and its terminator after it, so together they read as "ab"
        // and a zero.
        if (std::string(c.format) == "%lc%hs")
            EXPECT_EQ(scan(in, c.format, buffer, buffer + 1), c.result);
        else
            EXPECT_EQ(scan(in, c.format, buffer), c.result);
        // Neither the inputs nor the terminators contain '#', so the first one left marks where
        // writing stopped. Test fields must stay shorter than the buffer, or there would be no '#'
        // to find.
        const auto *end = static_cast<const char *>(std::memchr(buffer, '#', sizeof buffer));
        EXPECT_EQ(std::string(buffer, end - buffer), c.copied);
        EXPECT_EQ(in.rest(), c.rest);
        EXPECT_EQ(in.furthest, c.furthest);
    }
}

TEST(ScanString, SuppressedFieldsAreReadButNotStoredOrCounted) {
    StringInput in("word rest");
    char buffer[8] = "#";
    // The suppressed field takes no pointer from the argument list, so the single buffer belongs
    // to the second %s. Had "word" been stored or counted, the text or the result would differ.
    EXPECT_EQ(scan(in, "%*s %s", buffer), 1);
    EXPECT_STREQ(buffer, "rest");
}

TEST(ScanString, ScansetBehindAModifierReusesTheLastSetAndMatchesItsTextLiterally) {
    // %l[ is no scanset: it reads against the set [ab] and "xy]" is literal format text.
    StringInput in("ab-bxy]");
    char first[8], second[8];
    // The first field takes "ab" and stops at '-', which the format matches. The second takes "b",
    // stops at 'x' because the old set is still loaded, and then "xy]" uses up the remaining
    // input.
    EXPECT_EQ(scan(in, "%[ab]-%l[xy]", first, second), 2);
    EXPECT_STREQ(first, "ab");
    EXPECT_STREQ(second, "b");
    EXPECT_EQ(in.rest(), "");
}

// An integer field scanned into 16 bytes of 0xAA: the value and how many bytes it took.
struct Stored {
    int result;
    std::uint64_t value; // the stored bytes, zero-extended
    size_t bytes;        // how many bytes the store wrote
    std::string rest;
};

// Bytes written are recognised by no longer being 0xAA. A test value must therefore not contain a
// 0xAA byte, or the count would stop early: storing 170 with %hhd would look like no store at all.
Stored scan_integer(const char *format, const char *input) {
    alignas(16) unsigned char buffer[16];
    std::memset(buffer, 0xAA, sizeof buffer);
    StringInput in(input);
    // Braced initialisers are evaluated from left to right, so the scan has finished before
    // in.rest() is taken. With parentheses or separate function arguments that order would not be
    // certain.
    Stored s{scan(in, format, buffer), 0, 0, in.rest()};
    while (s.bytes < sizeof buffer && buffer[s.bytes] != 0xAA)
        ++s.bytes;
    // The value is read back through its own type, so the test holds on either byte order.
    auto read = [&](auto type) {
        // The argument serves just to name a type and to provide an object of it. Copying with
        // memcpy avoids reading the byte buffer through a pointer of another type.
        std::memcpy(&type, buffer, sizeof type);
        return static_cast<std::uint64_t>(type);
    };
    // Any other count, zero included, leaves value at 0, so callers check bytes as well as value.
    if (s.bytes == 1)
        s.value = read(std::uint8_t{});
    else if (s.bytes == 2)
        s.value = read(std::uint16_t{});
    else if (s.bytes == 4)
        s.value = read(std::uint32_t{});
    else if (s.bytes == 8)
        s.value = read(std::uint64_t{});
    return s;
}

TEST(ScanNumber, IntegerFieldsPrefixesWidthsAndSigns) {
    // Prefix and sign count towards the width: "%2i" on "0x1" uses both places for "0x" and yields
    // 0, and "%2d" on "-123" yields -1. In "0xg" the 'x' stays consumed, as just one character can
    // be pushed back. Too large a number wraps: 4294967297 is 2^32 + 1 and gives 1. The fields
    // "%a" and "%5%" read a decimal integer.
    struct Case {
        const char *format;
        const char *input;
        int result;
        std::uint32_t value;
        const char *rest;
    } cases[] = {
        {"%d", "42 ", 1, 42, " "},
        {"%d", "  \t\r\n-42x", 1, static_cast<std::uint32_t>(-42), "x"},
        {"%d", "+7 ", 1, 7, " "},
        {"%i", "0x1F ", 1, 31, " "},
        {"%i", "0X1f ", 1, 31, " "},
        {"%i", "017 ", 1, 15, " "},
        {"%i", "-017 ", 1, static_cast<std::uint32_t>(-15), " "},
        {"%i", "-0x10 ", 1, static_cast<std::uint32_t>(-16), " "},
        {"%i", "08", 1, 0, "8"},
        {"%i", "0xg", 1, 0, "g"},
        {"%x", "0x1f ", 1, 31, " "},
        {"%x", "1f ", 1, 31, " "},
        {"%x", "1x2", 1, 1, "x2"},
        {"%X", "FF ", 1, 255, " "},
        {"%o", "777 ", 1, 511, " "},
        {"%o", "78", 1, 7, "8"},
        {"%u", "4294967295 ", 1, 4294967295u, " "},
        {"%d", "4294967297 ", 1, 1, " "},
        {"%2d", "123", 1, 12, "3"},
        {"%2d", "-123", 1, static_cast<std::uint32_t>(-1), "23"},
        {"%2i", "0x1", 1, 0, "1"},
        {"%a", "7 ", 1, 7, " "},
        {"%5%", "42 ", 1, 42, " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " on \"" + c.input + "\"");
        const Stored s = scan_integer(c.format, c.input);
        EXPECT_EQ(s.result, c.result);
        // None of these formats has a size modifier, so each must fill one int and no more.
        EXPECT_EQ(s.bytes, sizeof(int));
        EXPECT_EQ(s.value, c.value);
        EXPECT_EQ(s.rest, c.rest);
    }
}

TEST(ScanNumber, FieldsWithoutADigitStoreNothing) {
    // A sign that was read is not given back, so "-a" leaves "a". If a character then fails to
    // match, the result is 0; if the input has run out, as with a lone "-", it is -1. Under "%1d"
    // the sign alone fills the width, so "5" remains.
    struct Case {
        const char *format;
        const char *input;
        int result;
        const char *rest;
    } cases[] = {
        {"%d", "-a", 0, "a"},
        {"%d", "+ ", 0, " "},
        {"%d", "x", 0, "x"},
        {"%1d", "-5", 0, "5"},
        {"%x", "+x1", 0, "x1"},
        {"%d", "-", -1, ""},
        {"%d", "  ", -1, ""},
        {"%d", "", -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " on \"" + c.input + "\"");
        const Stored s = scan_integer(c.format, c.input);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(s.bytes, 0u);
        EXPECT_EQ(s.rest, c.rest);
    }
}

TEST(ScanNumber, SizeModifiersStoreTheirTypesWhole) {
    // Values are cut to the low bits of the stored type: 300 is 256 + 44, so %hhd stores 44, and
    // 18446744073709551617 is 2^64 + 1, so %lld stores 1. %D stores four bytes and %lD eight,
    // which is why the same input gives 1 and then 4294967297.
    struct Case {
        const char *format;
        const char *input;
        size_t bytes;
        // The stored bytes without sign extension, so -1 appears as all ones in as many bytes as
        // the type has and zeros above them.
        std::uint64_t value;
    } cases[] = {
        {"%hhd", "300", 1, 44},
        {"%hhd", "-1", 1, 0xFF},
        {"%hd", "70000", 2, 70000 & 0xFFFF},
        {"%hu", "-1", 2, 0xFFFF},
        {"%d", "-1", sizeof(int), static_cast<unsigned>(-1)},
        {"%ld", "-1", sizeof(long), static_cast<unsigned long>(-1)},
        {"%lld", "-1", 8, ~0ull},
        {"%lld", "18446744073709551617", 8, 1},
        {"%llx", "fedcba9876543210", 8, 0xfedcba9876543210ull},
        {"%Ld", "-1", 8, ~0ull},
        {"%jd", "-1", sizeof(std::intmax_t), ~0ull},
        {"%zu", "-1", sizeof(std::size_t), static_cast<std::size_t>(-1)},
        {"%td", "-1", sizeof(std::ptrdiff_t), static_cast<std::size_t>(-1)},
        {"%D", "4294967297", 4, 1},
        {"%lD", "4294967297", 8, 4294967297ull},
        {"%p", "ff", sizeof(void *), 0xff},
        {"%hhp", "1ff", 1, 0xff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " on \"" + c.input + "\"");
        const Stored s = scan_integer(c.format, c.input);
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(s.bytes, c.bytes);
        EXPECT_EQ(s.value, c.value);
    }
}

// Every modifier with every kind of letter: the object stored has the type the modifier names
// for that letter, and no byte after it is written.
TEST(ScanNumber, EveryModifierStoresItsTypeAndNothingBeyond) {
    // The kind selects how the destination is checked below. With nothing, the scan still succeeds
    // but must leave the buffer untouched.
    enum Kind { integer, as_float, as_double, as_long_double, nothing };
    struct Store {
        Kind kind;
        size_t bytes; // integers only
    };
    // The floating kinds carry no size here because the check takes it from the C++ type.
    constexpr Store float_store{as_float, 0}, double_store{as_double, 0},
        long_double_store{as_long_double, 0}, no_store{nothing, 0};
    auto bytes = [](size_t n) { return Store{integer, n}; };
    struct Row {
        const char *modifier;
        Store integer_letters; // d i o u x X, 'n', a letter that names no conversion
        Store pointer;         // p P
        Store dos_long;        // D I O U
        Store floating;        // e f g E F G
    } rows[] = {
        {"", bytes(sizeof(int)), bytes(sizeof(void *)), bytes(4), float_store},
        {"hh", bytes(1), bytes(1), bytes(4), no_store},
        {"h", bytes(2), bytes(2), bytes(4), float_store},
        {"l", bytes(sizeof(long)), bytes(sizeof(long)), bytes(8), double_store},
        {"ll", bytes(8), bytes(8), bytes(8), long_double_store},
        {"L", bytes(8), bytes(8), bytes(8), long_double_store},
        {"j", bytes(sizeof(std::intmax_t)), bytes(sizeof(std::intmax_t)), bytes(8),
         long_double_store},
        {"z", bytes(sizeof(std::size_t)), bytes(sizeof(std::size_t)), bytes(sizeof(std::size_t)),
         double_store},
        {"t", bytes(sizeof(std::ptrdiff_t)), bytes(sizeof(std::ptrdiff_t)),
         bytes(sizeof(std::ptrdiff_t)), float_store},
    };
    const struct {
        const char *letters;
        // A pointer to the column of Row that applies to these letters, so one loop can look up
        // the expectation for each pair of modifier and letter.
        Store Row::*store;
    } classes[] = {
        {"diouxXna", &Row::integer_letters},
        {"pP", &Row::pointer},
        {"DIOU", &Row::dos_long},
        {"efgEFG", &Row::floating},
    };
    for (const Row &row : rows) {
        for (const auto &letter_class : classes) {
            const Store expected = row.*letter_class.store;
            for (const char *l = letter_class.letters; *l; ++l) {
                // 'n' stores the count of "-1", which %*d has consumed; the others read it.
                const bool count = *l == 'n';
                // This is also true for the kind nothing, which occurs just in the floating
                // column, so that "%hhf" gets a number it can read.
                const bool floating = expected.kind != integer;
                // For example "%ld" for the modifier l with d, and "%*d%ln" for l with n.
                const std::string format =
                    std::string(count ? "%*d%" : "%") + row.modifier + *l;
                // Stored as an integer, -1 sets all bits at any size, so a byte that was missed
                // still shows the 0xAA fill. The value 0.1 has no exact binary form, so a double
                // or long double that had passed through a narrower type would not compare equal.
                const char *input = floating ? "0.1 " : "-1 ";
                SCOPED_TRACE(format + " on \"" + input + "\"");
                // Larger than any of the objects stored, so fill bytes remain behind them to
                // reveal an overrun. The alignment suits a long double.
                alignas(16) unsigned char buffer[48];
                std::memset(buffer, 0xAA, sizeof buffer);
                StringInput in(input);
                // Neither the suppressed %*d nor %n counts as an assignment, so the 'n' formats
                // return 0.
                EXPECT_EQ(scan(in, format.c_str(), buffer), count ? 0 : 1);

                size_t size = 0;
                switch (expected.kind) {
                case integer: {
                    size = expected.bytes;
                    // The space after "-1" is pushed back before %n looks at the count, which
                    // leaves 2.
                    const std::uint64_t value = count ? 2 : ~0ull;
                    // With the count 2 in a four-byte object these are 02 00 00 00 on a
                    // little-endian machine and 00 00 00 02 on a big-endian one. Just the first
                    // size bytes are compared.
                    unsigned char want[8];
                    for (size_t i = 0; i < 8; ++i) // the low bytes of value in this byte order
                        want[i] = static_cast<unsigned char>(
                            value >> (8 * (std::endian::native == std::endian::little
                                               ? i
                                               : size - 1 - i)));
                    EXPECT_EQ(std::memcmp(buffer, want, size), 0) << "value";
                    break;
                }
                case as_float: {
                    float f;
                    // The size is recorded in the same call, because the overrun check below
                    // starts where this object ends.
                    std::memcpy(&f, buffer, size = sizeof f);
                    EXPECT_EQ(f, 0.1f);
                    break;
                }
                case as_double: {
                    double d;
                    std::memcpy(&d, buffer, size = sizeof d);
                    EXPECT_EQ(d, 0.1);
                    break;
                }
                case as_long_double: {
                    long double ld;
                    // The size of a long double may include padding bytes. They belong to the
                    // object, so a change in them does not count as an overrun.
                    std::memcpy(&ld, buffer, size = sizeof ld);
                    EXPECT_EQ(ld, 0.1L);
                    break;
                }
                case nothing:
                    break;
                }
                size_t written = sizeof buffer; // the last byte written, plus one
                // Walking down from the end finds the last changed byte even if untouched ones lie
                // before it. It stops at size, since the object itself was checked above and may
                // hold any bytes.
                while (written > size && buffer[written - 1] == 0xAA)
                    --written;
                EXPECT_EQ(written, size) << "bytes written beyond the object";
            }
        }
    }
}

TEST(ScanNumber, PointerFieldsTakeNoPrefix) {
    StringInput in("0x10");
    // Starts as a non-null pointer, so that the null found afterwards proves that the field stored
    // the 0 it read before the 'x'. By contrast, %x accepts "0x1f" as a whole.
    void *p = &in;
    EXPECT_EQ(scan(in, "%p", &p), 1);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(in.rest(), "x10");
}

TEST(ScanNumber, FloatingFields) {
    // Malformed tails are consumed without changing the value: "1.2.3" gives 1.2 and "1e5.5" gives
    // 100000. An 'e' with no digits after it is lost, so "1.5ex" leaves "x", but a second 'e' ends
    // the field. A lone '.' counts as 0. The width does not cut "1e55" short under "%3f", whereas
    // "%2f" on "1.5" stops after the point.
    struct Case {
        const char *format;
        const char *input;
        double value;
        const char *rest;
    } cases[] = {
        {"%f", "1.5e3x", 1500, "x"},
        {"%f", "1.5ex", 1.5, "x"},
        {"%f", "1.5e-2 ", 0.015, " "},
        {"%f", "-2.5E+1 ", -25, " "},
        {"%f", "1.2.3 ", 1.2, " "},
        {"%f", ".x", 0, "x"},
        {"%f", "1e5.5 ", 100000, " "},
        {"%f", "1e2e3 ", 100, "e3 "},
        {"%e", "e5", 0, "e5"},
        {"%3f", "1e55 ", 1e55, " "},
        {"%2f", "1.5", 1, "5"},
        {"%G", "7 ", 7, " "},
        {"%f", "0x1p3", 0, "x1p3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " on \"" + c.input + "\"");
        StringInput in(c.input);
        float f = -1;
        const int result = scan(in, c.format, &f);
        // The one row whose field fails: an exponent needs a mantissa before it, so "e5" is left
        // unread and f keeps its -1.
        if (std::string(c.format) == "%e") {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(f, -1);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_FLOAT_EQ(f, static_cast<float>(c.value));
        }
        EXPECT_EQ(in.rest(), c.rest);
    }
}

TEST(ScanNumber, FloatingSizesStoreFloatDoubleAndLongDouble) {
    StringInput in("0.1 0.2 0.3 0.4 0.5 0.6");
    float f = 0, hf = 0;
    double d = 0;
    long double ld = 0, lld = 0;
    char untouched = 'u';
    EXPECT_EQ(scan(in, "%f %hf %lf %Lf %llf %hhf", &f, &hf, &d, &ld, &lld, &untouched), 6);
    // Exact comparison is meant here. Each literal has the type of its destination, so a value
    // rounded to a different type on the way would show up.
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(hf, 0.2f);
    EXPECT_EQ(d, 0.3);
    EXPECT_EQ(ld, 0.4L);
    EXPECT_EQ(lld, 0.5L);
    EXPECT_EQ(untouched, 'u'); // no type to store into, yet counted as an assignment
}

TEST(ScanNumber, LongFieldsAreReadWhole) {
    const std::string zeros(200, '0');
    // The first number is 42 behind 200 zeros. The second is 10^200 + 0.5 scaled by 10^-200, which
    // comes to 1; losing even one of its zeros would make it ten times smaller.
    StringInput in(zeros + "42 1" + zeros + ".5e-200 ");
    int i = 0;
    double d = 0;
    EXPECT_EQ(scan(in, "%d%lf", &i, &d), 2);
    EXPECT_EQ(i, 42);
    EXPECT_DOUBLE_EQ(d, 1.0);
    EXPECT_EQ(in.rest(), " ");
}

TEST(ScanFormat, LiteralsWhitespaceSuppressionAndCount) {
    // Once a field has been assigned, running out of input returns the count so far: "%d %d" on
    // "5" gives 1. Before any assignment it gives -1, as "x%d" on "" does. A format that breaks
    // off after '%' gives -1 even though the first number has already been stored. Whitespace in
    // the format matches any run of it, line ends included.
    struct Case {
        const char *format;
        const char *input;
        int result;
        int first, second; // the two int destinations, -1 when untouched
        const char *rest;
    } cases[] = {
        {"%d %d", "12 34\r", 2, 12, 34, "\r"},
        {"%d%d", "12 \r\n\t 34\r", 2, 12, 34, "\r"},
        {"%d,%d", "5;6", 1, 5, -1, ";6"},
        {"%d,%d", "5,6", 2, 5, 6, ""},
        {"%d , %d", "5  ,6", 2, 5, 6, ""},
        {"%*d %d", "1 2\r", 1, 2, -1, "\r"},
        {"%*d", "1", 0, -1, -1, ""},
        {"%*d", "", -1, -1, -1, ""},
        {"%d ", "5  \r\nx", 1, 5, -1, "x"},
        {"%d%%", "5%", 1, 5, -1, ""},
        {"%d%%", "5x", 1, 5, -1, "x"},
        {"x%d", "", -1, -1, -1, ""},
        {"x%d", "y", 0, -1, -1, "y"},
        {"%d x", "5 ", 1, 5, -1, ""},
        {"%d %d", "5", 1, 5, -1, ""},
        {"%d %d", "5 x", 1, 5, -1, "x"},
        {"%d%", "5 ", -1, 5, -1, " "},
        {"%99999999999d", "8 ", 1, 8, -1, " "},
        {"", "abc", 0, -1, -1, "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " on \"" + c.input + "\"");
        StringInput in(c.input);
        int first = -1, second = -1;
        // Both pointers are passed for every row. A format with fewer fields leaves the rest
        // unused, and the -1 in those variables must survive.
        EXPECT_EQ(scan(in, c.format, &first, &second), c.result);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(in.rest(), c.rest);
    }
}

TEST(ScanFormat, CountsCharactersConsumed) {
    StringInput in("123 ab");
    int value = 0, before = -1, after = -1;
    signed char small = -1;
    long long wide = -1;
    char word[4];
    // The counts follow the input: 0 at the start, 3 after "123", 4 once the format's space has
    // taken the blank, and 6 after "ab". Just %d and %s are assignments, so the result is 2.
    EXPECT_EQ(scan(in, "%n%d%n %hhn%s%lln", &before, &value, &after, &small, word, &wide), 2);
    EXPECT_EQ(value, 123);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 3); // the space after the number was read and pushed back
    EXPECT_EQ(small, 4);
    EXPECT_EQ(wide, 6);

    // A scan starts counting afresh, and a refused push-back still lowers the count.
    StringInput refusing("12x");
    refusing.refuse_unget = true;
    // The 'x' that ends the number is the third character read. Handing it back brings the count
    // to 2 although the input did not move.
    EXPECT_EQ(scan(refusing, "%d%n", &value, &after), 1);
    EXPECT_EQ(after, 2);
}

TEST(ScanFormat, FormatEndingInsideAConversionFails) {
    // These stop after the '%', the '*', the width or a modifier, before a conversion letter. The
    // scan has to fail without touching the destination or reading a single character.
    for (const char *format : {"%", "%*", "%5", "%l", "%hh", "%*3L"}) {
        SCOPED_TRACE(format);
        StringInput in("5");
        int untouched = -1;
        EXPECT_EQ(scan(in, format, &untouched), -1);
        EXPECT_EQ(untouched, -1);
        EXPECT_EQ(in.furthest, 0u);
    }
}

TEST(ScanFormat, CallbackValuesOutsideACharacterEndTheInput) {
    for (int bad : {-2, 256, 1000}) {
        // An input that returns the same out-of-range value on each read. If the engine took it
        // for a character it would try to push it back or would return 0 for a mismatch, and both
        // are caught.
        struct Bad {
            int value;
            static int get(void *arg) { return static_cast<Bad *>(arg)->value; }
            static int unget(int, void *) {
                ADD_FAILURE() << "pushed back the end of input";
                return 0;
            }
        } input{bad};
        int value = -1;
        EXPECT_EQ(scan(input, "%d", &value), -1);
        // Covers the paths outside a field: skipping whitespace and matching a literal must also
        // see the value as the end of input.
        EXPECT_EQ(scan(input, " x"), -1);
        EXPECT_EQ(value, -1);
    }
}

// Formats where the engine and the C library's sscanf agree: the same result and the same
// bytes in every destination.
TEST(ScanFormat, AgreesWithTheCLibrary) {
    struct Case {
        const char *format;
        const char *input;
    } cases[] = {
        {"%d %d %d", "1 -2 +3"},
        {"%d%d", "  17\t\n-4 "},
        {"%i %i %i", "0x1a 017 9 "},
        {"%x %o %u", "ff 17 4000000000 "},
        {"%hd %hhd %lld", "70000 300 -9000000000 "},
        {"%s %s", "alpha beta "},
        {"%3s%s", "abcdef "},
        {"%c%c%c", "a b"},
        {"%[a-z]%[0-9]", "abc123 "},
        {"%[^\n]", "one line\n"},
        {"%d,%d", "5;6"},
        {"%d:%d", "12:34 "},
        {"%*s %d", "skip 9 "},
        {"%d%n", "123 "},
        {"%f %lf", "1.5 -2.25e2 "},
        {"%e %g", ".5 1e3 "},
        {"x%d", "y"},
        {"%d", "abc"},
        {"%d", ""},
        {"%s", "   "},
        {"%d %s", "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " on \"" + c.input + "\"");
        // One row per destination. Rows of 32 bytes keep each start aligned to 16, so the same
        // buffers can receive text, integers and floating values.
        alignas(16) char ours[3][32], theirs[3][32];
        std::memset(ours, 0x55, sizeof ours);
        std::memset(theirs, 0x55, sizeof theirs);
        StringInput in(c.input);
        EXPECT_EQ(scan(in, c.format, ours[0], ours[1], ours[2]),
                  std::sscanf(c.input, c.format, theirs[0], theirs[1], theirs[2]));
        // Comparing the full buffers, fill included, also shows a byte that one side wrote and the
        // other did not, such as a missing terminator or a store after a failed field.
        EXPECT_EQ(std::memcmp(ours, theirs, sizeof ours), 0);
    }
}

} // namespace

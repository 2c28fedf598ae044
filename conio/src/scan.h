// The formatted-input machinery behind cscanf: a scanf-style format engine that reads only
// through a pair of callbacks, and its conversions, which share the module-level state below.
//
// Contract between the engine and its conversions: a conversion gets the destination (null when
// the assignment is suppressed), the conversion letter in lower case, the field width, what the
// destination is (numeric conversions only), the input and an end-of-input flag. It returns 1 when it
// read a field (and stored it, unless the destination is null) and 0 when it found none; it sets
// the flag to 1 when the field ended at the end of input, else to 0. Characters are pushed back
// only after they were read, at most once between two reads.
//
// None of this is reentrant: the state is shared by every scan.
#ifndef CONIO_SRC_SCAN_H
#define CONIO_SRC_SCAN_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace conio {

using scan_get_fn = int (*)(void *arg);
using scan_unget_fn = int (*)(int ch, void *arg);

// _scan_class bits: whitespace (codes 9 to 13 and 32, for good), and "ends a '[' field", which
// every scanset rewrites for all 256 codes.
constexpr unsigned char kScanSpace = 0x01;
constexpr unsigned char kScanSetEnd = 0x02;

// The width a conversion gets when the format gives none (or 0); an ordinary width otherwise.
constexpr int kScanWidthNone = 30000;

// Characters consumed by the current scan: up by one per character read, down by one per push-back.
extern int _scan_count;
extern std::array<unsigned char, 256> _scan_class;
// The locale's decimal point, taken at the start of every scan.
extern char _scan_decimal_point;

// The caller's input with its callbacks, keeping _scan_count.
struct scan_input {
    void *arg;
    scan_get_fn get;
    scan_unget_fn unget;

    // The next character, 0 to 255, or -1 at the end of input; a callback value outside 0 to 255
    // counts as the end of input too.
    int read() const {
        int ch = get(arg);
        if (ch < 0 || ch > 255)
            return -1;
        ++_scan_count;
        return ch;
    }
    // Pushes back a character that was read; the count falls whether or not the callback took it.
    void unread(int ch) const {
        unget(ch, arg);
        --_scan_count;
    }
};

inline bool scan_is_space(int ch) { return ch >= 0 && (_scan_class[ch] & kScanSpace) != 0; }

// Reads the scanset that follows a '[' in the format into the kScanSetEnd bits. Returns the
// position after the closing ']', or that of the terminating zero when the set is not closed.
const char *_scan_charset(const char *p);

// The 'c', 's' and '[' fields: copied byte by byte to dest; 's' and '[' get a terminator.
int _scan_string(char *dest, int letter, int width, const scan_input &in, int *eof);

// The floating type a floating conversion stores; `nothing` reads the field and stores none.
enum class scan_real : unsigned char { nothing, as_float, as_double, as_long_double };

// The object a numeric conversion stores into, as its modifier and letter name it: an integer of
// `integer_bytes` bytes (1, 2, 4 or 8) for the integer letters and 'n', `real` for the floating
// ones. The two are apart because a modifier names different widths for each.
struct scan_store {
    std::size_t integer_bytes;
    scan_real real;
};

// Every conversion but 'n': numeric fields stored as `store` says; 'c', 's' and '[' are handed
// on to _scan_string.
int _scan_number(void *dest, int letter, int width, scan_store store, const scan_input &in,
                 int *eof);

// Stores the low bits of value into an integer of `bytes` bytes.
void scan_store_integer(void *dest, std::size_t bytes, std::uint64_t value);

// The keyboard callbacks of cscanf: getche with echo, and the key push-back slot.
int _scan_getche(void *arg);
int _scan_ungetch(int ch, void *arg);

} // namespace conio

#endif

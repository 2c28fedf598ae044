// The keys of a US keyboard that type the printable ASCII characters, for the programs that
// queue keys as a person would type them: the tests' console and the Windows key feeder. Free
// of any console header, so that both sides of the build take it as it is.
#ifndef CONIO_TESTS_US_KEYBOARD_H
#define CONIO_TESTS_US_KEYBOARD_H

#include <optional>

namespace us_keyboard {

struct Key {
    unsigned short vk; // the virtual-key code
    bool shift;        // typed with Shift held
};

// The key that types c, if a key does.
inline std::optional<Key> key_for(char c) {
    static constexpr char unshifted[] = ";=,-./`[\\]'";
    static constexpr char shifted[] = ":+<_>?~{|}\"";
    static constexpr unsigned short punctuation[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
                                                     0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
    static constexpr char shifted_digits[] = ")!@#$%^&*(";
    if (c >= 'a' && c <= 'z')
        return Key{static_cast<unsigned short>(c - 'a' + 'A'), false};
    if (c >= 'A' && c <= 'Z')
        return Key{static_cast<unsigned short>(c), true};
    if ((c >= '0' && c <= '9') || c == ' ')
        return Key{static_cast<unsigned short>(c), false};
    for (int i = 0; i < 10; ++i)
        if (c == shifted_digits[i])
            return Key{static_cast<unsigned short>('0' + i), true};
    for (int i = 0; unshifted[i]; ++i) {
        if (c == unshifted[i])
            return Key{punctuation[i], false};
        if (c == shifted[i])
            return Key{punctuation[i], true};
    }
    return std::nullopt;
}

} // namespace us_keyboard

#endif

// The shape a Windows console gives the records of a keystroke (see us_keyboard.h), which the
// key decoder must give them too, checked record by record: the modifiers' downs, the key's
// down and an identical up, the modifiers' ups in reverse order.
#ifndef CONIO_TESTS_KEYSTROKES_H
#define CONIO_TESTS_KEYSTROKES_H

#include "us_keyboard.h"

#include <cstddef>
#include <vector>

namespace key_shape {

using wincon::us_keyboard::modifier_flag;

struct Keystrokes {
    // Each whole keystroke's key-down, in order, up to the first record out of shape.
    std::vector<wincon::KEY_EVENT_RECORD> downs;
    // What is wrong with the records, or null when all of them are in shape.
    const char *bad = nullptr;
    // The record out of shape (the key's down where its down and up do not go together); the
    // records' count when they end in the middle of a keystroke.
    std::size_t bad_at = 0;
};

// The keystrokes of the records from `from` on.
inline Keystrokes keystrokes(const std::vector<wincon::INPUT_RECORD> &r, std::size_t from = 0) {
    Keystrokes found;
    auto broken = [&](std::size_t at, const char *what) {
        found.bad = what;
        found.bad_at = at;
        return found;
    };
    auto plain = [&](std::size_t j) {
        return r[j].EventType == wincon::KEY_EVENT && r[j].Event.KeyEvent.wRepeatCount == 1;
    };
    const char *not_plain = "not a key record with repeat count 1";
    std::size_t i = from;
    while (i < r.size()) {
        wincon::DWORD state = 0;
        std::vector<wincon::WORD> held;
        while (i < r.size() && plain(i) && r[i].Event.KeyEvent.bKeyDown &&
               modifier_flag(r[i].Event.KeyEvent.wVirtualKeyCode)) {
            const wincon::KEY_EVENT_RECORD &k = r[i].Event.KeyEvent;
            const wincon::DWORD flag = modifier_flag(k.wVirtualKeyCode);
            if (state & flag)
                return broken(i, "modifier pressed twice");
            state |= flag;
            if (k.dwControlKeyState != state || k.uChar.AsciiChar != 0)
                return broken(i, "modifier key-down");
            held.push_back(k.wVirtualKeyCode);
            ++i;
        }
        if (i < r.size() && !plain(i))
            return broken(i, not_plain);
        if (i + 1 >= r.size())
            return broken(i, "keystroke cut short");
        if (!plain(i + 1))
            return broken(i + 1, not_plain);
        const wincon::KEY_EVENT_RECORD &down = r[i].Event.KeyEvent, &up = r[i + 1].Event.KeyEvent;
        if (!down.bKeyDown || up.bKeyDown)
            return broken(i, "key-down without its key-up");
        if (modifier_flag(down.wVirtualKeyCode))
            return broken(i, "modifier without a key");
        if (down.wVirtualKeyCode != up.wVirtualKeyCode ||
            down.wVirtualScanCode != up.wVirtualScanCode ||
            down.uChar.AsciiChar != up.uChar.AsciiChar ||
            down.dwControlKeyState != up.dwControlKeyState)
            return broken(i, "key-up differs from its key-down");
        if ((down.dwControlKeyState & ~wincon::ENHANCED_KEY) != state)
            return broken(i, "key state against modifiers");
        i += 2;
        for (auto vk = held.rbegin(); vk != held.rend(); ++vk, ++i) {
            state &= ~modifier_flag(*vk);
            if (i < r.size() && !plain(i))
                return broken(i, not_plain);
            if (i >= r.size() || r[i].Event.KeyEvent.bKeyDown ||
                r[i].Event.KeyEvent.wVirtualKeyCode != *vk ||
                r[i].Event.KeyEvent.dwControlKeyState != state)
                return broken(i, "modifier key-up");
        }
        found.downs.push_back(down);
    }
    return found;
}

} // namespace key_shape

#endif

// Fuzzes the key decoder with random bytes and random pauses between reads. The input is a
// string of chunks: one control byte (bits 0-4 the chunk's length, bits 5-7 the pause before
// it), then that many bytes for the decoder; a chunk of length 0 is a bare tick. The first
// byte picks the options.
//
// Checked after every call: each keystroke has the shape a Windows console gives it (modifier
// key-downs adding their flags, the key's down and its identical up, the modifier key-ups in
// reverse order, repeat count 1), and no more keystrokes come out than bytes went in. At the
// end, a long pause leaves nothing pending, and a known key after the garbage decodes to
// exactly its own records.
#include "key_decoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace wincon;

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "key decoder: %s\n", what);
        std::abort();
    }
}

DWORD modifier_flag(WORD vk) {
    switch (vk) {
    case 0x10: return SHIFT_PRESSED;
    case 0x11: return LEFT_CTRL_PRESSED;
    case 0x12: return LEFT_ALT_PRESSED;
    default: return 0;
    }
}

// Checks the records from `from` on and returns how many keystrokes they hold.
std::size_t check_keystrokes(const std::vector<INPUT_RECORD> &r, std::size_t from) {
    for (std::size_t j = from; j < r.size(); ++j)
        check(r[j].EventType == KEY_EVENT && r[j].Event.KeyEvent.wRepeatCount == 1,
              "not a key record with repeat count 1");
    std::size_t count = 0, i = from;
    while (i < r.size()) {
        DWORD state = 0;
        WORD held[3];
        int held_count = 0;
        while (i < r.size() && r[i].Event.KeyEvent.bKeyDown &&
               modifier_flag(r[i].Event.KeyEvent.wVirtualKeyCode)) {
            const KEY_EVENT_RECORD &k = r[i].Event.KeyEvent;
            DWORD flag = modifier_flag(k.wVirtualKeyCode);
            check(!(state & flag) && held_count < 3, "modifier pressed twice");
            state |= flag;
            check(k.dwControlKeyState == state && k.uChar.AsciiChar == 0, "modifier key-down");
            held[held_count++] = k.wVirtualKeyCode;
            ++i;
        }
        check(i + 1 < r.size(), "keystroke cut short");
        const KEY_EVENT_RECORD &down = r[i].Event.KeyEvent, &up = r[i + 1].Event.KeyEvent;
        check(down.bKeyDown && !up.bKeyDown, "key-down without its key-up");
        check(!modifier_flag(down.wVirtualKeyCode), "modifier without a key");
        check(down.wVirtualKeyCode == up.wVirtualKeyCode &&
                  down.wVirtualScanCode == up.wVirtualScanCode &&
                  down.uChar.AsciiChar == up.uChar.AsciiChar &&
                  down.dwControlKeyState == up.dwControlKeyState,
              "key-up differs from its key-down");
        check((down.dwControlKeyState & ~ENHANCED_KEY) == state, "key state against modifiers");
        check(down.wVirtualKeyCode != 0 || down.uChar.AsciiChar != 0, "neither key nor character");
        i += 2;
        while (held_count > 0) {
            WORD vk = held[--held_count];
            state &= ~modifier_flag(vk);
            check(i < r.size() && !r[i].Event.KeyEvent.bKeyDown &&
                      r[i].Event.KeyEvent.wVirtualKeyCode == vk &&
                      r[i].Event.KeyEvent.dwControlKeyState == state,
                  "modifier key-up");
            ++i;
        }
        ++count;
    }
    return count;
}

constexpr std::uint64_t pauses[8] = {0, 1, 20, 49, 50, 120, 499, 501};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    KeyDecoder::Options options;
    options.erase = (data[0] & 1) ? 0x08 : 0x7F;
    options.utf8 = !(data[0] & 2);
    KeyDecoder decoder(options);
    if (data[0] & 4)
        decoder.expect_cursor_report();

    std::vector<INPUT_RECORD> out;
    std::uint64_t now = 1000;
    std::size_t bytes_in = 0, keystrokes = 0;
    std::size_t i = 1;
    while (i < size) {
        std::uint8_t control = data[i++];
        now += pauses[control >> 5];
        std::size_t length = control & 31;
        if (length > size - i)
            length = size - i;
        std::size_t from = out.size();
        if (length == 0)
            decoder.tick(now, out);
        else
            decoder.feed(data + i, length, now, out);
        i += length;
        bytes_in += length;
        keystrokes += check_keystrokes(out, from);
        check(keystrokes <= bytes_in, "more keystrokes than bytes");
        if (std::optional<std::uint64_t> due = decoder.deadline())
            check(*due > now, "a deadline that has passed");
        if (out.size() > 4096)
            out.clear();
        decoder.take_cursor_report();
        decoder.take_device_attributes();
    }

    // After a long pause nothing waits, and a known key is decoded as itself.
    now += 1000000;
    std::size_t from = out.size();
    decoder.tick(now, out);
    check_keystrokes(out, from);
    check(!decoder.deadline(), "still pending after a long pause");
    out.clear();
    static const unsigned char ctrl_up[] = {0x1B, '[', '1', ';', '5', 'A'};
    decoder.feed(ctrl_up, sizeof ctrl_up, now, out);
    check(out.size() == 4 && check_keystrokes(out, 0) == 1, "Ctrl+Up after garbage");
    check(out[1].Event.KeyEvent.wVirtualKeyCode == 0x26 &&
              out[1].Event.KeyEvent.dwControlKeyState == (LEFT_CTRL_PRESSED | ENHANCED_KEY),
          "Ctrl+Up after garbage");
    check(!decoder.deadline(), "pending after a whole key");
    return 0;
}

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

#include "keystrokes.h"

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

// Checks the records from `from` on and returns how many keystrokes they hold.
std::size_t check_keystrokes(const std::vector<INPUT_RECORD> &r, std::size_t from) {
    const key_shape::Keystrokes found = key_shape::keystrokes(r, from);
    // Beyond the shape, every keystroke has a key or a character.
    for (const KEY_EVENT_RECORD &down : found.downs)
        check(down.wVirtualKeyCode != 0 || down.uChar.AsciiChar != 0, "neither key nor character");
    if (found.bad) {
        std::fprintf(stderr, "key decoder: record %zu: %s\n", found.bad_at, found.bad);
        std::abort();
    }
    return found.downs.size();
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

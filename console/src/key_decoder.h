// The key decoder: bytes a terminal sends for keystrokes in, the input records a Windows
// console queues for the same keystrokes out. A plain object fed with the time passed in, so
// that "Esc, then a pause" needs no sleeping in a test. It never reads the terminal itself.
#ifndef CONIO_CONSOLE_KEY_DECODER_H
#define CONIO_CONSOLE_KEY_DECODER_H

#include "wincon_api.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace wincon {

class KeyDecoder {
public:
    struct Options {
        // The byte the terminal's Backspace sends (termios VERASE), 0x7F on most terminals.
        unsigned char erase = 0x7F;
        // Whether the input is UTF-8 (else each byte is a code-page character).
        bool utf8 = true;
        // How long a lone Esc waits for the rest of a sequence.
        std::uint64_t escape_timeout_ms = 50;
    };

    KeyDecoder();
    explicit KeyDecoder(const Options &options);

    // Feeds bytes read at time now_ms and appends the records of every keystroke they
    // complete: a key-down and a key-up, with the modifier key-downs and key-ups Windows
    // reports around a shifted, Ctrl or Alt keystroke.
    void feed(const unsigned char *bytes, std::size_t length, std::uint64_t now_ms,
              std::vector<INPUT_RECORD> &out);
    // Delivers what a pause completes (a lone Esc) once its time has come.
    void tick(std::uint64_t now_ms, std::vector<INPUT_RECORD> &out);
    // When tick must be called next, if anything waits for a pause.
    std::optional<std::uint64_t> deadline() const;

private:
    struct State;
    Options options_;
    // Bytes of an unfinished sequence or character, and when its first byte came.
    std::vector<unsigned char> pending_;
    std::uint64_t pending_since_ = 0;
    bool in_paste_ = false;
};

} // namespace wincon

#endif

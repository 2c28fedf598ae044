// The console input read as characters, as ReadConsoleA and ReadFile read it: in raw mode the
// characters of key-downs as they come, in line mode a line edited on the console first.
//
// The line editor keeps the line typed so far and, for each of its characters, the screen
// position where its echo began, so that Backspace and Esc blank exactly the cells the echo
// took (a wrapped line, a tab, a control character shown as ^X), and corrects those positions
// when the echo scrolled the buffer. It works on the console's model alone and knows nothing
// of hosts or threads: the caller holds the console.
#ifndef CONIO_CONSOLE_CHARACTER_INPUT_H
#define CONIO_CONSOLE_CHARACTER_INPUT_H

#include "input_queue.h"
#include "wincon_api.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace wincon {

class Console;

// How many times a record types its character: a key-down's repeat count (at least once), or
// 0 for every other record and for a key without a character.
unsigned typed_count(const INPUT_RECORD &record);

// Takes one character from the front of `input`: a repeated key-down stays queued with one
// repeat less; a record without a character is removed and gives nothing.
std::optional<char> take_character(InputQueue &input);

// A raw read: removes records from the front of `input` until `max` characters are taken or
// none are left; records without a character are removed and dropped on the way.
std::string take_raw_characters(InputQueue &input, std::size_t max);

class LineEditor {
public:
    // Characters beyond this many are not taken into the line (Enter still ends it), so that
    // a line always fits a terminal's line buffer.
    static constexpr std::size_t kMaxLength = 4094;

    // Takes keys from the front of the console's input, echoing them at the console cursor in
    // the console's attribute when `echo`, until the line ends (true: the keys after Enter stay
    // queued) or the input is empty (false: the line so far is kept for the next call).
    bool take_keys(Console &console, bool echo);
    // The finished line with its "\r\n"; the editor starts a new line.
    std::string take_line();
    // Whether part of a line has been typed and not yet ended.
    bool editing() const { return !text_.empty(); }
    // Forgets the line so far (a fresh console).
    void clear();

private:
    void type(Console &console, char c, bool echo);
    void rub_out(Console &console, bool echo);

    std::string text_;
    std::vector<COORD> starts_; // where each character's echo began
    bool done_ = false;
};

} // namespace wincon

#endif

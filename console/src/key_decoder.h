// The key decoder: bytes a terminal sends for keystrokes in, the input records a Windows
// console queues for the same keystrokes out. A plain object fed with the time passed in, so
// that "Esc, then a pause" needs no sleeping in a test. It never reads the terminal itself.
//
// The replies a host asks the terminal for (cursor position, device attributes) arrive in the
// same bytes; the decoder takes them out and keeps them for the host instead of making keys.
// One thread at a time; nothing is allocated after construction except what `out` grows by.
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
        // 0x08 swaps the roles of the two bytes; any other value counts as 0x7F. The other of
        // the two is Ctrl+Backspace, which terminals send as that byte.
        unsigned char erase = 0x7F;
        // Whether the input is UTF-8 (else each byte is a code-page character).
        bool utf8 = true;
        // How long a lone Esc waits for the rest of a sequence. The same pause turns a lone
        // sequence introducer (Esc [, Esc O, ...) into Alt with that key.
        std::uint64_t escape_timeout_ms = 50;
        // How long an unfinished sequence, character or bracketed paste may pause before it is
        // given up: the sequence is dropped, the broken character becomes '?', the paste ends.
        std::uint64_t sequence_timeout_ms = 500;
    };

    KeyDecoder();
    explicit KeyDecoder(const Options &options);

    // Feeds bytes read at time now_ms and appends the records of every keystroke they
    // complete: a key-down and a key-up, with the modifier key-downs and key-ups Windows
    // reports around a shifted, Ctrl or Alt keystroke. What waited for a pause that has
    // passed by now_ms is delivered first, as tick would.
    void feed(const unsigned char *bytes, std::size_t length, std::uint64_t now_ms,
              std::vector<INPUT_RECORD> &out);
    // Delivers what a pause completes (a lone Esc) once its time has come.
    void tick(std::uint64_t now_ms, std::vector<INPUT_RECORD> &out);
    // When tick must be called next, if anything waits for a pause.
    std::optional<std::uint64_t> deadline() const;

    // Tells the decoder that the host has asked for the cursor position (CSI 6n): the next
    // CSI row;col R is then the report even where it reads like a modified F3 (CSI 1;m R).
    // Without the question such a sequence is the key; any other report is taken anyway.
    // The question stands until the report comes, however late, or a device-attributes reply
    // (asked after it) shows that none will; expect_cursor_report(false) withdraws it.
    void expect_cursor_report(bool expected = true);
    // The latest cursor-position report, 0-based (X the column, Y the row), once: empty when
    // none came since the last call.
    std::optional<COORD> take_cursor_report();
    // Whether a device-attributes reply (CSI ? ... c, or CSI > ... c) came since the last call.
    bool take_device_attributes();

    // What the terminal's replies to the mode and setting queries have shown it supports:
    // synchronized output and bracketed paste (DECRQM of modes 2026 and 2004 answered as
    // known), the cursor shape (DECRQSS of DECSCUSR answered as valid).
    struct Features {
        bool synchronized = false;
        bool bracketed_paste = false;
        bool cursor_shape = false;
    };
    const Features &features() const { return features_; }

private:
    enum class Mode : unsigned char {
        ground,        // between keystrokes
        escape,        // after Esc
        escape_escape, // after Esc Esc: Alt with a sequence, or two Escs
        csi,           // in a control sequence, Esc [
        csi_linux,     // Esc [ [, the Linux console's F1-F5
        ss3,           // Esc O
        string,        // in an OSC, DCS, SOS, PM or APC string, dropped to its terminator
        string_escape, // after Esc inside such a string
        utf8,          // inside a multi-byte UTF-8 character
        mouse,         // the three raw bytes of a legacy mouse report
    };
    static constexpr int kMaxParams = 4;

    void process(unsigned char byte, std::vector<INPUT_RECORD> &out);
    void ground_byte(unsigned char byte, std::vector<INPUT_RECORD> &out);
    void escape_byte(unsigned char byte, std::vector<INPUT_RECORD> &out);
    void csi_byte(unsigned char byte, std::vector<INPUT_RECORD> &out);
    void ss3_byte(unsigned char byte, std::vector<INPUT_RECORD> &out);
    void utf8_byte(unsigned char byte, std::vector<INPUT_RECORD> &out);
    void paste_byte(unsigned char byte, std::vector<INPUT_RECORD> &out);
    void paste_text(unsigned char byte, std::vector<INPUT_RECORD> &out);
    void dispatch_csi(unsigned char final_byte, std::vector<INPUT_RECORD> &out);
    void start_sequence(Mode mode, unsigned char introducer);
    void cut_short(unsigned char byte, std::vector<INPUT_RECORD> &out);
    void give_up(std::vector<INPUT_RECORD> &out);
    void string_byte(unsigned char byte);
    void end_string();

    Options options_;
    Mode mode_ = Mode::ground;
    // An Esc came before the key being read: Alt.
    bool alt_ = false;
    std::uint64_t last_byte_ms_ = 0;

    // The sequence being read: its introducer (for Alt with it after a pause), how many bytes
    // followed (saturating), its numeric parameters, private marker and intermediate byte.
    unsigned char introducer_ = 0;
    unsigned sequence_length_ = 0;
    std::uint32_t params_[kMaxParams] = {};
    int param_count_ = 0;
    unsigned char private_marker_ = 0;
    unsigned char intermediate_ = 0;
    bool malformed_ = false;
    int mouse_bytes_left_ = 0;

    // The UTF-8 character being read and the range its next byte must lie in.
    char32_t code_point_ = 0;
    int utf8_bytes_left_ = 0;
    unsigned char utf8_low_ = 0x80, utf8_high_ = 0xBF;

    // Bracketed paste: inside one, how much of its end marker has come, and whether the last
    // pasted byte was a CR (CR LF is one Enter).
    bool in_paste_ = false;
    int paste_end_matched_ = 0;
    bool paste_after_cr_ = false;

    // The first bytes of the device control string being read, and its last one.
    unsigned char string_head_[3] = {};
    unsigned char string_last_ = 0;
    Features features_;

    bool cursor_report_expected_ = false;
    std::optional<COORD> cursor_report_;
    bool device_attributes_ = false;
};

} // namespace wincon

#endif

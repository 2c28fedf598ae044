// The key decoder reads terminal bytes one at a time through a small state machine (ground,
// Esc, control sequence, SS3, string, UTF-8 character, paste). Its only memory is the state
// itself: the numeric parameters of the sequence being read, the UTF-8 character being put
// together and how far a paste's end marker has come, so input of any length, garbage
// included, costs nothing and leaves nothing behind once its sequence ends or times out.
//
// Each keystroke becomes the records a Windows console with the US layout queues for it (see
// us_keyboard.h), its modifiers going down in the order Wine's console reports them from a
// terminal: Shift, Alt, Ctrl.
#include "key_decoder.h"

#include "cp437.h"
#include "us_keyboard.h"

#include <algorithm>
#include <limits>

namespace wincon {

namespace {

constexpr unsigned char kEsc = 0x1B;

using us_keyboard::digit_key;
using us_keyboard::Key;
using us_keyboard::kLetterScan;

// Modifiers of a keystroke: their control-key state flags.
constexpr unsigned kShift = SHIFT_PRESSED, kCtrl = LEFT_CTRL_PRESSED, kAlt = LEFT_ALT_PRESSED;

constexpr Key kKeyUp{0x26, 0x48, true}, kKeyDown{0x28, 0x50, true}, kKeyRight{0x27, 0x4D, true},
    kKeyLeft{0x25, 0x4B, true}, kKeyHome{0x24, 0x47, true}, kKeyEnd{0x23, 0x4F, true},
    kKeyInsert{0x2D, 0x52, true}, kKeyDelete{0x2E, 0x53, true}, kKeyPageUp{0x21, 0x49, true},
    kKeyPageDown{0x22, 0x51, true}, kKeyClear{0x0C, 0x4C};
constexpr Key kKeyBackspace{0x08, 0x0E}, kKeyTab{0x09, 0x0F}, kKeyEnter{0x0D, 0x1C},
    kKeyEscape{0x1B, 0x01}, kKeySpace = us_keyboard::kSpaceKey;

constexpr Key function_key(int n) {
    return {static_cast<WORD>(0x6F + n), static_cast<WORD>(n <= 10 ? 0x3A + n : 0x4C + n)};
}

// A key with the character it types and the modifiers it needs.
struct Stroke {
    Key key;
    unsigned char ch = 0;
    unsigned modifiers = 0;
};

// The key that types a printable ASCII character on the US layout.
Stroke ascii_stroke(unsigned char c) {
    const std::optional<us_keyboard::Typed> typed = us_keyboard::key_for(static_cast<char>(c));
    if (!typed)
        return {{0, 0}, c};
    return {typed->key, c, typed->shifted ? kShift : 0u};
}

// The key a control byte (C0 or DEL) comes from, with the character Windows gives it.
Stroke control_stroke(unsigned char b, unsigned char erase) {
    switch (b) {
    case 0x00:
        return {kKeySpace, ' ', kCtrl};
    case 0x09:
        return {kKeyTab, 0x09};
    case 0x0A:
    case 0x0D:
        return {kKeyEnter, 0x0D};
    case kEsc:
        return {kKeyEscape, kEsc};
    case 0x1C:
        return {{0xDC, 0x2B}, b, kCtrl};
    case 0x1D:
        return {{0xDD, 0x1B}, b, kCtrl};
    case 0x1E:
        return {digit_key('6'), b, kCtrl | kShift};
    case 0x1F:
        return {{0xBD, 0x0C}, b, kCtrl | kShift};
    case 0x08:
    case 0x7F:
        if (b == erase)
            return {kKeyBackspace, 0x08};
        return {kKeyBackspace, 0x7F, kCtrl};
    default: // Ctrl+A .. Ctrl+Z
        return {{static_cast<WORD>(b + 0x40), kLetterScan[b - 1]}, b, kCtrl};
    }
}

// Any byte that arrives as a character: a control key, an ASCII key, or a code-page character
// no key of the US layout types (virtual-key code 0).
Stroke char_stroke(unsigned char b, unsigned char erase) {
    if (b < 0x20 || b == 0x7F)
        return control_stroke(b, erase);
    if (b < 0x7F)
        return ascii_stroke(b);
    return {{0, 0}, b};
}

// Appends one keystroke with the modifier key-downs before it and key-ups after it.
void append_stroke(const Stroke &s, std::vector<INPUT_RECORD> &out) {
    // Shift, Alt, Ctrl: the order in which Wine's console reports them from a terminal.
    static constexpr us_keyboard::Modifier order[] = {us_keyboard::kShift, us_keyboard::kAlt,
                                                      us_keyboard::kCtrl};
    // With Ctrl and Alt together the US layout types nothing (no AltGr characters).
    unsigned char ch = (s.modifiers & kCtrl) && (s.modifiers & kAlt) ? 0 : s.ch;
    us_keyboard::append_keystroke(out, s.key, static_cast<char>(ch), s.modifiers, order);
}

// xterm's modifier parameter, 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8): absent or 1 is none, Meta
// counts as Alt, higher bits (other keyboards' extra modifiers and lock keys) are ignored.
std::optional<unsigned> xterm_modifiers(std::uint32_t m) {
    if (m <= 1)
        return 0u;
    if (m > 256)
        return std::nullopt;
    unsigned bits = m - 1, mods = 0;
    if (bits & 1)
        mods |= kShift;
    if (bits & (2 | 8))
        mods |= kAlt;
    if (bits & 4)
        mods |= kCtrl;
    return mods;
}

// The keys of CSI n ~ (VT220 and rxvt).
const Key *tilde_key(std::uint32_t n) {
    static constexpr Key f[] = {function_key(1),  function_key(2),  function_key(3),
                                function_key(4),  function_key(5),  function_key(6),
                                function_key(7),  function_key(8),  function_key(9),
                                function_key(10), function_key(11), function_key(12)};
    switch (n) {
    case 1: case 7: return &kKeyHome;
    case 2: return &kKeyInsert;
    case 3: return &kKeyDelete;
    case 4: case 8: return &kKeyEnd;
    case 5: return &kKeyPageUp;
    case 6: return &kKeyPageDown;
    case 11: case 12: case 13: case 14: case 15: return &f[n - 11];
    case 17: case 18: case 19: case 20: case 21: return &f[n - 12];
    case 23: case 24: return &f[n - 13];
    default: return nullptr;
    }
}

// The keys of CSI X and SS3 X for a final letter X (cursor keys, Home, End, keypad 5, F1-F4).
const Key *letter_key(unsigned char final_byte) {
    static constexpr Key f1 = function_key(1), f2 = function_key(2), f3 = function_key(3),
                         f4 = function_key(4);
    switch (final_byte) {
    case 'A': return &kKeyUp;
    case 'B': return &kKeyDown;
    case 'C': return &kKeyRight;
    case 'D': return &kKeyLeft;
    case 'H': return &kKeyHome;
    case 'F': return &kKeyEnd;
    case 'E': return &kKeyClear;
    case 'P': return &f1;
    case 'Q': return &f2;
    case 'R': return &f3;
    case 'S': return &f4;
    default: return nullptr;
    }
}

// rxvt's modified cursor keys: CSI a-d with Shift, SS3 a-d with Ctrl.
const Key *rxvt_arrow(unsigned char final_byte) {
    switch (final_byte) {
    case 'a': return &kKeyUp;
    case 'b': return &kKeyDown;
    case 'c': return &kKeyRight;
    case 'd': return &kKeyLeft;
    default: return nullptr;
    }
}

// The application keypad's SS3 keys, with the characters they type.
std::optional<Stroke> keypad_stroke(unsigned char final_byte) {
    if (final_byte >= 'p' && final_byte <= 'y') {
        static constexpr unsigned char scan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                   0x4C, 0x4D, 0x47, 0x48, 0x49};
        int d = final_byte - 'p';
        return Stroke{{static_cast<WORD>(0x60 + d), scan[d]}, static_cast<unsigned char>('0' + d)};
    }
    switch (final_byte) {
    case 'j': return Stroke{{0x6A, 0x37}, '*'};
    case 'k': return Stroke{{0x6B, 0x4E}, '+'};
    case 'm': return Stroke{{0x6D, 0x4A}, '-'};
    case 'n': return Stroke{{0x6E, 0x53}, '.'};
    case 'o': return Stroke{{0x6F, 0x35, true}, '/'};
    case 'M': return Stroke{{0x0D, 0x1C, true}, 0x0D};
    default: return std::nullopt;
    }
}

constexpr unsigned char kPasteEnd[] = {kEsc, '[', '2', '0', '1', '~'};
constexpr int kPasteEndLength = sizeof kPasteEnd;
// Longer control sequences are no key and no reply of ours: dropped at their final byte.
constexpr unsigned kMaxSequenceLength = 64;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

SHORT coordinate(std::uint32_t one_based) {
    return static_cast<SHORT>(std::min<std::uint32_t>(std::max<std::uint32_t>(one_based, 1), 0x8000) - 1);
}

} // namespace

KeyDecoder::KeyDecoder() : KeyDecoder(Options{}) {}

KeyDecoder::KeyDecoder(const Options &options) : options_(options) {
    if (options_.erase != 0x08)
        options_.erase = 0x7F;
}

void KeyDecoder::feed(const unsigned char *bytes, std::size_t length, std::uint64_t now_ms,
                      std::vector<INPUT_RECORD> &out) {
    tick(now_ms, out);
    for (std::size_t i = 0; i < length; ++i) {
        last_byte_ms_ = now_ms;
        process(bytes[i], out);
    }
}

std::optional<std::uint64_t> KeyDecoder::deadline() const {
    bool lone_introducer = (mode_ == Mode::csi || mode_ == Mode::ss3 || mode_ == Mode::string) &&
                           sequence_length_ == 0;
    if (!in_paste_ && (mode_ == Mode::escape || mode_ == Mode::escape_escape || lone_introducer))
        return saturating_add(last_byte_ms_, options_.escape_timeout_ms);
    if (in_paste_ || mode_ != Mode::ground)
        return saturating_add(last_byte_ms_, options_.sequence_timeout_ms);
    return std::nullopt;
}

void KeyDecoder::tick(std::uint64_t now_ms, std::vector<INPUT_RECORD> &out) {
    std::optional<std::uint64_t> due = deadline();
    if (due && now_ms >= *due)
        give_up(out);
}

// The pause has come: what is pending is a key on its own, or nothing.
void KeyDecoder::give_up(std::vector<INPUT_RECORD> &out) {
    if (in_paste_) {
        // A paste whose end marker never came: what arrived stays typed, the paste is over.
        for (int i = 1; i < paste_end_matched_; ++i)
            paste_text(kPasteEnd[i], out);
        if (mode_ == Mode::utf8)
            append_stroke(Stroke{{0, 0}, '?'}, out);
        in_paste_ = false;
        paste_end_matched_ = 0;
        mode_ = Mode::ground;
        return;
    }
    switch (mode_) {
    case Mode::escape:
        append_stroke(char_stroke(kEsc, options_.erase), out);
        break;
    case Mode::escape_escape:
        append_stroke(char_stroke(kEsc, options_.erase), out);
        append_stroke(char_stroke(kEsc, options_.erase), out);
        break;
    case Mode::csi:
    case Mode::ss3:
    case Mode::string:
        if (sequence_length_ == 0) { // Alt with the introducer's own key
            if (alt_)
                append_stroke(char_stroke(kEsc, options_.erase), out);
            Stroke s = ascii_stroke(introducer_);
            s.modifiers |= kAlt;
            append_stroke(s, out);
        }
        break;
    case Mode::utf8: // a character that broke off
        append_stroke(Stroke{{0, 0}, '?', alt_ ? kAlt : 0u}, out);
        break;
    default:
        break;
    }
    mode_ = Mode::ground;
    alt_ = false;
}

void KeyDecoder::process(unsigned char b, std::vector<INPUT_RECORD> &out) {
    if (in_paste_) {
        paste_byte(b, out);
        return;
    }
    switch (mode_) {
    case Mode::ground:
        ground_byte(b, out);
        break;
    case Mode::escape:
        escape_byte(b, out);
        break;
    case Mode::escape_escape:
        if (b == '[' || b == 'O') { // Alt with a cursor or function key
            alt_ = true;
            start_sequence(b == '[' ? Mode::csi : Mode::ss3, b);
        } else {
            append_stroke(char_stroke(kEsc, options_.erase), out);
            mode_ = Mode::escape;
            escape_byte(b, out);
        }
        break;
    case Mode::csi:
        csi_byte(b, out);
        break;
    case Mode::csi_linux:
        if (b >= 'A' && b <= 'E') {
            Stroke s{function_key(b - 'A' + 1)};
            s.modifiers = alt_ ? kAlt : 0u;
            append_stroke(s, out);
        } else if (b < 0x20 || b >= 0x7F) {
            cut_short(b, out);
            return;
        }
        mode_ = Mode::ground;
        alt_ = false;
        break;
    case Mode::ss3:
        ss3_byte(b, out);
        break;
    case Mode::string:
        if (b == 0x07) { // BEL ends an OSC
            end_string();
            mode_ = Mode::ground;
        } else if (b == 0x18 || b == 0x1A) { // CAN and SUB cancel
            mode_ = Mode::ground;
        } else if (b == kEsc) {
            mode_ = Mode::string_escape;
        } else {
            string_byte(b);
        }
        break;
    case Mode::string_escape:
        if (b == '\\') { // ST
            end_string();
            mode_ = Mode::ground;
        } else { // an Esc that starts something new ends the string
            mode_ = Mode::escape;
            escape_byte(b, out);
        }
        break;
    case Mode::utf8:
        utf8_byte(b, out);
        break;
    case Mode::mouse:
        if (--mouse_bytes_left_ == 0)
            mode_ = Mode::ground;
        break;
    }
}

void KeyDecoder::ground_byte(unsigned char b, std::vector<INPUT_RECORD> &out) {
    if (b == kEsc) {
        mode_ = Mode::escape;
        return;
    }
    if (b >= 0x80 && options_.utf8) {
        // Lead bytes and the range of the byte after them that keeps the character in
        // shortest form, outside the surrogates and at most U+10FFFF.
        if (b >= 0xC2 && b <= 0xF4) {
            mode_ = Mode::utf8;
            utf8_low_ = 0x80;
            utf8_high_ = 0xBF;
            if (b < 0xE0) {
                utf8_bytes_left_ = 1;
                code_point_ = b & 0x1F;
            } else if (b < 0xF0) {
                utf8_bytes_left_ = 2;
                code_point_ = b & 0x0F;
                if (b == 0xE0)
                    utf8_low_ = 0xA0;
                if (b == 0xED)
                    utf8_high_ = 0x9F;
            } else {
                utf8_bytes_left_ = 3;
                code_point_ = b & 0x07;
                if (b == 0xF0)
                    utf8_low_ = 0x90;
                if (b == 0xF4)
                    utf8_high_ = 0x8F;
            }
            return;
        }
        b = '?';
        Stroke s{{0, 0}, b, alt_ ? kAlt : 0u};
        append_stroke(s, out);
        alt_ = false;
        return;
    }
    Stroke s = char_stroke(b, options_.erase);
    if (alt_)
        s.modifiers |= kAlt;
    append_stroke(s, out);
    alt_ = false;
}

void KeyDecoder::escape_byte(unsigned char b, std::vector<INPUT_RECORD> &out) {
    switch (b) {
    case '[':
        start_sequence(Mode::csi, b);
        break;
    case 'O':
        start_sequence(Mode::ss3, b);
        break;
    case ']': case 'P': case 'X': case '^': case '_': // OSC, DCS, SOS, PM, APC
        start_sequence(Mode::string, b);
        break;
    case kEsc:
        mode_ = Mode::escape_escape;
        break;
    default: // Alt with the key
        mode_ = Mode::ground;
        alt_ = true;
        ground_byte(b, out);
        break;
    }
}

void KeyDecoder::start_sequence(Mode mode, unsigned char introducer) {
    mode_ = mode;
    introducer_ = introducer;
    sequence_length_ = 0;
    param_count_ = 0;
    std::fill(std::begin(params_), std::end(params_), 0u);
    private_marker_ = 0;
    intermediate_ = 0;
    malformed_ = false;
}

// A byte that cannot be part of the sequence: the sequence is dropped and the byte counts on
// its own (an Esc starts the next sequence, Enter is Enter).
void KeyDecoder::cut_short(unsigned char b, std::vector<INPUT_RECORD> &out) {
    mode_ = Mode::ground;
    alt_ = false;
    process(b, out);
}

void KeyDecoder::csi_byte(unsigned char b, std::vector<INPUT_RECORD> &out) {
    if (b == '[' && sequence_length_ == 0) {
        mode_ = Mode::csi_linux;
        return;
    }
    sequence_length_ = std::min(sequence_length_ + 1, kMaxSequenceLength + 1);
    if (b >= '0' && b <= ';') {
        if (intermediate_)
            malformed_ = true;
        if (param_count_ == 0)
            param_count_ = 1;
        if (b == ';') {
            param_count_ = std::min(param_count_ + 1, kMaxParams + 1);
        } else if (b == ':') { // sub-parameters: no key or reply of ours has them
            malformed_ = true;
        } else if (param_count_ <= kMaxParams) {
            std::uint32_t &p = params_[param_count_ - 1];
            p = std::min<std::uint32_t>(p * 10 + (b - '0'), 0xFFFF);
        }
    } else if (b >= '<' && b <= '?') {
        if (sequence_length_ == 1)
            private_marker_ = b;
        else
            malformed_ = true;
    } else if (b >= 0x20 && b <= 0x2F) {
        // rxvt ends a Shift-modified editing or function key with '$': CSI n $.
        if (b == '$' && param_count_ == 1 && !private_marker_ && !intermediate_ && !malformed_) {
            mode_ = Mode::ground;
            dispatch_csi(b, out);
            alt_ = false;
            return;
        }
        if (intermediate_)
            malformed_ = true;
        intermediate_ = b;
    } else if (b >= 0x40 && b <= 0x7E) {
        mode_ = Mode::ground;
        dispatch_csi(b, out);
        alt_ = false;
    } else {
        cut_short(b, out);
    }
}

void KeyDecoder::dispatch_csi(unsigned char final_byte, std::vector<INPUT_RECORD> &out) {
    if (malformed_ || sequence_length_ > kMaxSequenceLength)
        return;
    const std::uint32_t p0 = params_[0], p1 = params_[1];
    if (private_marker_ == '?' || private_marker_ == '>') {
        if (private_marker_ == '?' && final_byte == 'y' && intermediate_ == '$' &&
            param_count_ == 2) {
            // A mode report: 1 to 4 say the mode is known (set or reset, for now or for good).
            const bool known = p1 >= 1 && p1 <= 4;
            if (p0 == 2026)
                features_.synchronized = known;
            else if (p0 == 2004)
                features_.bracketed_paste = known;
        } else if (final_byte == 'c' && !intermediate_) {
            device_attributes_ = true;
            // Replies come in the order asked: a cursor report still awaited will not come.
            cursor_report_expected_ = false;
        } else if (private_marker_ == '?' && final_byte == 'R' && !intermediate_ &&
                   param_count_ >= 2) {
            cursor_report_ = COORD{coordinate(p1), coordinate(p0)};
            cursor_report_expected_ = false;
        }
        return;
    }
    if (private_marker_ || intermediate_ || param_count_ > kMaxParams)
        return;
    const unsigned alt_mod = alt_ ? kAlt : 0u;

    if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
        if (final_byte == '~' && p0 == 200 && param_count_ == 1) {
            in_paste_ = true;
            paste_end_matched_ = 0;
            paste_after_cr_ = false;
            return;
        }
        const Key *key = tilde_key(p0);
        if (!key)
            return; // CSI 201~ outside a paste lands here too
        std::optional<unsigned> mods;
        if (final_byte == '~')
            mods = param_count_ <= 2 ? xterm_modifiers(p1) : std::nullopt;
        else if (param_count_ == 1) // rxvt: $ Shift, ^ Ctrl, @ Ctrl+Shift
            mods = final_byte == '$' ? kShift : final_byte == '^' ? kCtrl : kCtrl | kShift;
        if (mods)
            append_stroke(Stroke{*key, 0, *mods | alt_mod}, out);
        return;
    }
    if (final_byte == 'R' && param_count_ == 2 &&
        (cursor_report_expected_ || p0 != 1 || p1 < 2 || p1 > 16)) {
        cursor_report_ = COORD{coordinate(p1), coordinate(p0)};
        cursor_report_expected_ = false;
        return;
    }
    if (const Key *key = letter_key(final_byte); key || final_byte == 'Z') {
        if (param_count_ > 2 || p0 > 1)
            return;
        std::optional<unsigned> mods = xterm_modifiers(p1);
        if (!mods)
            return;
        if (final_byte == 'Z')
            append_stroke(Stroke{kKeyTab, 0x09, *mods | kShift | alt_mod}, out);
        else
            append_stroke(Stroke{*key, 0, *mods | alt_mod}, out);
        return;
    }
    if (param_count_ != 0)
        return;
    if (const Key *key = rxvt_arrow(final_byte)) {
        append_stroke(Stroke{*key, 0, kShift | alt_mod}, out);
    } else if (final_byte == 'M') { // a legacy mouse report: three raw bytes follow
        mode_ = Mode::mouse;
        mouse_bytes_left_ = 3;
    }
}

void KeyDecoder::ss3_byte(unsigned char b, std::vector<INPUT_RECORD> &out) {
    if (b < 0x20 || b >= 0x7F) {
        cut_short(b, out);
        return;
    }
    sequence_length_ = std::min(sequence_length_ + 1, kMaxSequenceLength + 1);
    if (b >= '0' && b <= '9') { // older terminals put the modifier here: SS3 m P
        params_[0] = std::min<std::uint32_t>(params_[0] * 10 + (b - '0'), 0xFFFF);
        return;
    }
    mode_ = Mode::ground;
    std::optional<unsigned> mods = xterm_modifiers(params_[0]);
    if (mods && sequence_length_ <= kMaxSequenceLength) {
        *mods |= alt_ ? kAlt : 0u;
        if (const Key *key = letter_key(b))
            append_stroke(Stroke{*key, 0, *mods}, out);
        else if (const Key *arrow = rxvt_arrow(b))
            append_stroke(Stroke{*arrow, 0, *mods | kCtrl}, out);
        else if (std::optional<Stroke> keypad = keypad_stroke(b)) {
            keypad->modifiers = *mods;
            append_stroke(*keypad, out);
        }
    }
    alt_ = false;
}

void KeyDecoder::utf8_byte(unsigned char b, std::vector<INPUT_RECORD> &out) {
    const unsigned alt_mod = alt_ ? kAlt : 0u;
    if (b < utf8_low_ || b > utf8_high_) {
        // The character broke off: '?' for it, and the byte counts on its own.
        append_stroke(Stroke{{0, 0}, '?', alt_mod}, out);
        cut_short(b, out);
        return;
    }
    code_point_ = (code_point_ << 6) | (b & 0x3F);
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    if (--utf8_bytes_left_ > 0)
        return;
    int byte = cp437::from_unicode(code_point_);
    append_stroke(Stroke{{0, 0}, static_cast<unsigned char>(byte < 0 ? '?' : byte), alt_mod}, out);
    mode_ = Mode::ground;
    alt_ = false;
}

void KeyDecoder::paste_byte(unsigned char b, std::vector<INPUT_RECORD> &out) {
    if (paste_end_matched_ > 0) {
        if (b == kPasteEnd[paste_end_matched_]) {
            if (++paste_end_matched_ == kPasteEndLength) {
                in_paste_ = false;
                paste_end_matched_ = 0;
            }
            return;
        }
        // Not the end after all: the bytes after the Esc were pasted text.
        int matched = paste_end_matched_;
        paste_end_matched_ = 0;
        for (int i = 1; i < matched; ++i)
            paste_text(kPasteEnd[i], out);
    }
    if (b == kEsc) {
        // Perhaps the end marker. An Esc inside pasted text is not typed: it would act as the
        // Esc key on what the paste was meant to fill in.
        if (mode_ == Mode::utf8) {
            append_stroke(Stroke{{0, 0}, '?'}, out);
            mode_ = Mode::ground;
        }
        paste_after_cr_ = false;
        paste_end_matched_ = 1;
        return;
    }
    paste_text(b, out);
}

// One byte of pasted text, typed as the keyboard would type it; CR LF is one Enter.
void KeyDecoder::paste_text(unsigned char b, std::vector<INPUT_RECORD> &out) {
    bool after_cr = paste_after_cr_;
    paste_after_cr_ = b == '\r';
    if (mode_ == Mode::utf8) {
        utf8_byte(b, out);
        return;
    }
    if (b == '\n' && after_cr)
        return;
    ground_byte(b, out);
}

void KeyDecoder::string_byte(unsigned char b) {
    if (sequence_length_ < sizeof string_head_)
        string_head_[sequence_length_] = b;
    sequence_length_ = std::min(sequence_length_ + 1, kMaxSequenceLength + 1);
    string_last_ = b;
}

// A whole string: the reply to the cursor-shape setting query (DCS 1 $ r Ps SP q ST) shows
// the shape can be set.
void KeyDecoder::end_string() {
    if (introducer_ == 'P' && sequence_length_ >= 4 && string_head_[0] == '1' &&
        string_head_[1] == '$' && string_head_[2] == 'r' && string_last_ == 'q')
        features_.cursor_shape = true;
}

void KeyDecoder::expect_cursor_report(bool expected) { cursor_report_expected_ = expected; }

std::optional<COORD> KeyDecoder::take_cursor_report() {
    std::optional<COORD> report = cursor_report_;
    cursor_report_.reset();
    return report;
}

bool KeyDecoder::take_device_attributes() {
    bool came = device_attributes_;
    device_attributes_ = false;
    return came;
}

} // namespace wincon

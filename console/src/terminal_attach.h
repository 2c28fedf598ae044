// Attaching the emulated console to the process's own terminal, and what the terminal is asked
// then. Standard input and output attach separately, each when it is a terminal; output not
// where TERM=dumb (a terminal that cannot place its cursor has no screen buffer to show). The
// host gets descriptors of its own on the terminal (non-blocking, above the standard ones),
// the terminal goes raw, and its size becomes the console's. One query then asks where the
// cursor is, which optional modes and settings the terminal supports, and its device
// attributes, which every terminal answers and answers last.
#ifndef CONIO_CONSOLE_TERMINAL_ATTACH_H
#define CONIO_CONSOLE_TERMINAL_ATTACH_H

#include "host_clock.h"
#include "key_decoder.h"
#include "renderer.h"
#include "wincon_api.h"

#include <optional>
#include <vector>

#include <sys/ioctl.h>

namespace wincon {

struct TerminalSetup {
    int in_fd = -1;  // a descriptor of the host's own on the terminal keys come from, or -1
    int out_fd = -1; // a descriptor of the host's own on the terminal drawn on, or -1
    bool streams[3] = {false, false, false}; // which standard streams are the console
    KeyDecoder::Options keys;
    Renderer::Options drawing;
    winsize size{};
    const HostClock *clock = &kSteadyClock;
};

// The standard streams that are the terminal, with the terminal raw and the host's
// descriptors open on it. None when no stream is a terminal, or (said on standard error) when
// the host can have no descriptor of its own on it.
std::optional<TerminalSetup> attach_terminal();

// Says on standard error why the program has no console (errno tells): every console call
// then fails as on a console without a screen buffer.
void no_console(const char *what);

// The size of the terminal behind `fd` as a console takes it (each side within 16-bit
// coordinates, the whole within a memory bound); false when the terminal gives none.
bool terminal_size(int fd, winsize &size);

// What the terminal's replies to the attach query said.
struct TerminalReplies {
    std::optional<COORD> cursor; // 0-based
    KeyDecoder::Features features;
};

// The attach query, sent: where its replies come. They come on the input when that is the
// same terminal, else on the drawn-on terminal itself where it was opened for reading too;
// where neither, nothing is asked (reply_fd -1).
struct SentQuery {
    int reply_fd = -1;
    bool from_input = false;
};

// Sends the query to `out_fd`. The replies are read by receive_replies, so that the start-up's
// other steps go on while the terminal answers.
SentQuery send_query(int in_fd, int out_fd);
// Reads the replies to a sent query, for at most kQueryTimeoutMs by `clock` from now. On the
// input, `input_decoder` reads them, and keys typed meanwhile go to `records`.
TerminalReplies receive_replies(const SentQuery &sent, KeyDecoder &input_decoder,
                                std::vector<INPUT_RECORD> &records, const HostClock &clock);

} // namespace wincon

#endif

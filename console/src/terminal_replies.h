// The answers a terminal gives to the host's start-up queries (the cursor-position report
// CSI row;column R and the device attributes CSI ? ... c), told apart from the bytes of keys
// typed around them.
#ifndef CONIO_CONSOLE_TERMINAL_REPLIES_H
#define CONIO_CONSOLE_TERMINAL_REPLIES_H

#include <string>

namespace wincon {

struct TerminalReplies {
    bool have_cursor = false;
    int row = 0;    // 1-based, as the terminal reports it
    int column = 0; // 1-based
    bool have_attributes = false;
};

// Removes every complete reply from `bytes`, noting what it said; everything else, an
// unfinished reply at the end included, stays in order.
void take_replies(std::string &bytes, TerminalReplies &replies);

} // namespace wincon

#endif

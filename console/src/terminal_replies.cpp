/*
 * Filters terminal replies out of a byte string in one pass: at each Esc, take_replies asks
 * reply_at for a reply's length, then skips that many bytes or keeps the one byte.
 */
#include "terminal_replies.h"

#include <cstddef>

namespace wincon {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The reply that starts at bytes[i] (an Esc): its length, or 0 when none starts there.
std::size_t reply_at(const std::string &bytes, std::size_t i, TerminalReplies &replies) {
    std::size_t j = i + 1;
    if (j >= bytes.size() || bytes[j] != '[')
        return 0;
    ++j;
    if (j < bytes.size() && bytes[j] == '?') {
        // Device attributes: CSI ? digits and semicolons c.
        for (++j; j < bytes.size() && (is_digit(bytes[j]) || bytes[j] == ';'); ++j) {
        }
        if (j < bytes.size() && bytes[j] == 'c') {
            replies.have_attributes = true;
            return j + 1 - i;
        }
        return 0;
    }
    int numbers[2] = {0, 0};
    int count = 0;
    while (count < 2) {
        std::size_t start = j;
        int v = 0;
        // The bound on v keeps the int from overflowing: 99999 can still grow to 999999, but a
        // digit after that stays unread and fails the check for ';' or 'R'.
        for (; j < bytes.size() && is_digit(bytes[j]) && v < 100000; ++j)
            v = v * 10 + (bytes[j] - '0');
        if (j == start)
            return 0;
        numbers[count++] = v;
        if (count == 1) {
            if (j >= bytes.size() || bytes[j] != ';')
                return 0;
            ++j;
        }
    }
    if (j >= bytes.size() || bytes[j] != 'R')
        return 0;
    // Stored only once the whole report has matched, so a rejected sequence leaves replies
    // untouched; Esc [12;40R gives row 12, column 40 and length 8.
    replies.have_cursor = true;
    replies.row = numbers[0];
    replies.column = numbers[1];
    return j + 1 - i;
}

} // namespace

void take_replies(std::string &bytes, TerminalReplies &replies) {
    std::string kept;
    kept.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = bytes[i] == '\x1b' ? reply_at(bytes, i, replies) : 0;
        if (n) {
            i += n;
        } else {
            // After a rejected Esc, the scan resumes at the very next byte.
            kept.push_back(bytes[i]);
            ++i;
        }
    }
    bytes.swap(kept);
}

} // namespace wincon

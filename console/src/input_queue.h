// The console's input queue as its readers see it: they look at the records and take them from
// the front. Records enter only through Console::queue_input, which also tells the host, so
// that a thread waiting for input wakes; nothing else can put one in.
#ifndef CONIO_CONSOLE_INPUT_QUEUE_H
#define CONIO_CONSOLE_INPUT_QUEUE_H

#include "wincon_api.h"

#include <algorithm>
#include <cstddef>
#include <deque>

namespace wincon {

class Console;

class InputQueue {
public:
    using const_iterator = std::deque<INPUT_RECORD>::const_iterator;

    bool empty() const { return records_.empty(); }
    std::size_t size() const { return records_.size(); }
    const_iterator begin() const { return records_.begin(); }
    const_iterator end() const { return records_.end(); }
    // The oldest record, which a reader may take in part (one repeat of a repeated key).
    INPUT_RECORD &front() { return records_.front(); }
    // Removes the oldest `count` records (all there are, when fewer).
    void pop_front(std::size_t count = 1) {
        records_.erase(records_.begin(),
                       records_.begin() + static_cast<std::ptrdiff_t>(std::min(count, records_.size())));
    }
    void clear() { records_.clear(); }

private:
    friend class Console;
    std::deque<INPUT_RECORD> records_;
};

} // namespace wincon

#endif

// The least a terminal must be sent to show a screen, starting from a blank screen in the
// default colours with the cursor at the top-left: every cell that is not blank, the cheapest
// cursor move to each run of them, and colour changes only where the colour changes. A greedy
// walk in reading order; a yardstick for what the programs send, not a proof of optimality.
#ifndef CONIO_BENCH_LEAST_BYTES_H
#define CONIO_BENCH_LEAST_BYTES_H

#include "screen_model.h"

#include <cstddef>

namespace bench {

std::size_t least_bytes(const Screen &screen);

} // namespace bench

#endif

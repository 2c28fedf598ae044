// The emulation's own unit tests (key decoder, renderer, host pieces): native only, since the
// Windows build uses the system console instead.
#include <gtest/gtest.h>

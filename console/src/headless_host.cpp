// The headless host: a console in memory that nothing shows. Its input is what a test queued;
// a wait on an empty queue fails at once, so a test that forgot a key fails instead of hanging.
#include "console_registry.h"
#include "headless_console.h"

namespace wincon::headless {

namespace {

unsigned bells = 0;
unsigned long slept = 0;

class HeadlessHost : public ConsoleHost {
public:
    bool input_is_console() const override { return true; }
    bool output_is_console(int) const override { return true; }
    DWORD wait_for_input(Console &c, std::unique_lock<ConsoleLock> &, DWORD) override {
        return c.input.empty() ? WAIT_FAILED : WAIT_OBJECT_0;
    }
    void sleep(Console &, DWORD milliseconds) override { slept += milliseconds; }
    void bell(Console &) override { ++bells; }
};

} // namespace

void install(const Geometry &g) {
    auto console = std::make_unique<Console>(g.width, g.height, g.attributes);
    const SMALL_RECT &w = g.window;
    if (w.Left || w.Top || w.Right || w.Bottom)
        console->window = w;
    console->cursor = g.cursor;
    console->host = std::make_unique<HeadlessHost>();
    registry::install(std::move(console));
    bells = 0;
    slept = 0;
}

void uninstall() { registry::install(nullptr); }

HANDLE input_handle() { return registry::kConsoleInput; }
HANDLE output_handle() { return registry::kConsoleOutput; }

unsigned bell_count() { return bells; }
unsigned long slept_milliseconds() { return slept; }

} // namespace wincon::headless

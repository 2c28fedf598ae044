#include "console.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace wincon {

void ConsoleHost::sleep(Console &, DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The window is computed from screen, so screen must stay declared before it.
Console::Console(int width, int height, WORD attributes_)
    : screen(width, height, attributes_),
      window{0, 0, static_cast<SHORT>(screen.width() - 1), static_cast<SHORT>(screen.height() - 1)},
      attributes(attributes_) {}

// For the program, as DOS has it; but while the program ignores the interrupt, as system()
// does while its child runs, for its whole process group (the terminal's foreground group),
// as Windows signals every process of the console.
void Console::raise_interrupts() {
    for (int n = interrupts.exchange(0); n > 0; --n) {
        struct sigaction current {};
        const bool ignored = sigaction(SIGINT, nullptr, &current) == 0 &&
                             !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
        kill(ignored ? 0 : getpid(), SIGINT);
    }
}

void Console::queue_input(const INPUT_RECORD *records, std::size_t count) {
    if (count == 0)
        return;
    input.records_.insert(input.records_.end(), records, records + count);
    if (host)
        host->input_queued(*this);
}

namespace {

// Moves the span low..high the least that takes in p, keeping its length.
void follow(SHORT p, SHORT &low, SHORT &high) {
    const SHORT length = static_cast<SHORT>(high - low);
    if (p < low) {
        low = p;
        high = static_cast<SHORT>(p + length);
    } else if (p > high) {
        high = p;
        low = static_cast<SHORT>(p - length);
    }
}

} // namespace

void Console::place_cursor(COORD p) {
    cursor = p;
    cursor_changed = true;
    follow(p.X, window.Left, window.Right);
    follow(p.Y, window.Top, window.Bottom);
}

bool Console::resize_window(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == window.Right - window.Left + 1 && height == window.Bottom - window.Top + 1)
        return false;
    if (width > screen.width() || height > screen.height())
        screen.resize(std::max(width, screen.width()), std::max(height, screen.height()), attributes);
    window = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
    cursor_changed = true;
    return true;
}

void Console::write_text(const char *text, std::size_t length) {
    int x = cursor.X, y = cursor.Y;
    const int width = screen.width(), height = screen.height();
    auto line_feed = [&] {
        // After a scroll y stays on the bottom row, now blank.
        if (++y >= height) {
            screen.scroll_up_one(attributes);
            y = height - 1;
        }
    };
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        switch (c) {
        case '\r':
            x = 0;
            break;
        case '\n':
            // A console stream in its default mode returns to the left edge on a line feed.
            x = 0;
            line_feed();
            break;
        case '\b':
            if (x > 0)
                --x;
            break;
        case '\a':
            if (host)
                host->bell(*this);
            break;
        case '\t':
            // Draws at least one blank: x = 5 advances to 8, x = 8 to 16.
            do {
                screen.put_char(x, y, ' ');
                screen.put_attr(x, y, attributes);
                ++x;
            } while (x % 8 != 0 && x < width);
            if (x >= width) {
                x = 0;
                line_feed();
            }
            break;
        default:
            screen.put_char(x, y, c);
            screen.put_attr(x, y, attributes);
            // Wraps as soon as the last column is filled, so x is a valid column for the next
            // byte.
            if (++x >= width) {
                x = 0;
                line_feed();
            }
        }
    }
    place_cursor({static_cast<SHORT>(x), static_cast<SHORT>(y)});
}

} // namespace wincon

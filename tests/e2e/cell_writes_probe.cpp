// A program whose one thread (the console's owner, whose quick calls pass the console's lock)
// writes single cells through the platform operations, pass after pass over the whole window,
// while the host thread draws frames. The test runs it on a pseudo-terminal of its own and, at
// the end of every phase, compares what reached the terminal with what the program wrote.
//
//   cell_writes_probe MODE LOG
//     cells           the program's thread alone
//     cells-printing  the same while another thread prints now and then, so that the output
//                     flow is held and let go again and again
//   and each of them with -locked after it (every call locks the console) or -unheld (the
//   output flow never held).
//
// A phase: no console call until the host thread has drawn what was left and gone idle, so
// that the phase's first calls must wake it; then passes for kWriting: each cell's
// character, attribute and a cursor move to it, values changing every pass, rows leaving the
// passes from the top one after another, each keeping what its last pass wrote; then a cursor
// move. The log says "written PHASE LAST..." (the last pass of every row); the program then
// makes no console call until SIGUSR1 says the terminal has been looked at, reads the console
// back and logs "readback PHASE wrong N". At the end, "passes N fast N held N barrier yes|no
// cells N": the passes, in how many of them the way past the lock was open and quick calls had
// nothing to tell the host, whether the system has the barrier that way needs, and the cells
// written; then "done".
#include "console_platform.h"

#include "cell_passes.h"
#include "console_lock.h"
#include "console_registry.h"
#include "output_capture.h"
#include "probe_log.h"
#include "thread_waits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__) && __has_include(<linux/membarrier.h>)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#endif
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;
using probe::note;

// Where the threads' waits cannot be seen, long enough for the host thread to go idle.
constexpr auto kPause = 100ms;
constexpr auto kWriting = 150ms;

HANDLE out() { return GetStdHandle(STD_OUTPUT_HANDLE); }

void write_cell(int phase, int pass, SHORT x, SHORT y) {
    const char ch = cell_passes::character(phase, pass, x, y);
    const WORD attr = cell_passes::attribute(phase, pass, x, y);
    DWORD n = 0;
    SetConsoleCursorPosition(out(), {x, y});
    WriteConsoleOutputCharacterA(out(), &ch, 1, {x, y}, &n);
    WriteConsoleOutputAttribute(out(), &attr, 1, {x, y}, &n);
}

// Until the host thread has drawn what was left and gone idle (it waits in poll without a
// time-out), so that the next calls must wake it.
void until_host_idle() {
    using test_support::PollState;
    const pid_t me = getpid();
    if (test_support::other_thread_in(me, PollState::kUnknown)) {
        std::this_thread::sleep_for(kPause);
        return;
    }
    const auto give_up = clock_type::now() + 5s;
    while (!test_support::other_thread_in(me, PollState::kWithoutTimeOut) &&
           clock_type::now() < give_up)
        std::this_thread::sleep_for(1ms);
}

// The passes, and how the console stood for their calls: the way past its lock open for
// this thread, quick calls with nothing to tell the host (the output flow held).
struct Tally {
    int passes = 0;
    int fast = 0;
    int held = 0;
    long cells = 0;

    void pass_ended() {
        ++passes;
        wincon::Console *c = wincon::registry::active();
        if (c->mutex.enter_fast()) {
            c->mutex.leave_fast();
            ++fast;
        }
        held += !c->quick_calls_need_host.load(std::memory_order_relaxed);
    }
};

// Whether the system has the process-wide barrier the way past the lock needs.
bool barrier() {
#if defined(__linux__) && __has_include(<linux/membarrier.h>)
    const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0;
#else
    return false;
#endif
}

// Every cell read back against what its row's last pass wrote; the number that differ.
int read_back(int phase, const std::vector<int> &last, int width) {
    int wrong = 0;
    std::string chars(static_cast<std::size_t>(width), ' ');
    std::vector<WORD> attrs(static_cast<std::size_t>(width));
    for (SHORT y = 0; y < static_cast<SHORT>(last.size()); ++y) {
        DWORD n = 0;
        ReadConsoleOutputCharacterA(out(), chars.data(), static_cast<DWORD>(width), {0, y}, &n);
        ReadConsoleOutputAttribute(out(), attrs.data(), static_cast<DWORD>(width), {0, y}, &n);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(x);
            wrong += chars[i] != cell_passes::character(phase, last[y], x, y) ||
                     attrs[i] != cell_passes::attribute(phase, last[y], x, y);
        }
    }
    return wrong;
}

int cells(bool printing) {
    // Taken by sigtimedwait alone: blocked before the first console call starts the host
    // thread, and in every thread started here.
    sigset_t go;
    sigemptyset(&go);
    sigaddset(&go, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &go, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out(), &info)) {
        note("no console");
        return 1;
    }
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
    note("ready %d", static_cast<int>(getpid()));
    Tally tally;
    for (int phase = 0; phase < cell_passes::kPhases; ++phase) {
        until_host_idle();
        std::atomic<bool> writing{true};
        std::thread printer;
        if (printing)
            printer = std::thread([&writing] {
                while (writing.load()) {
                    // A carriage return moves the cursor and changes no cell.
                    std::fputs("\r", stdout);
                    std::fflush(stdout);
                    std::this_thread::sleep_for(2ms);
                }
            });
        std::vector<int> last(static_cast<std::size_t>(height), 0);
        const auto start = clock_type::now();
        for (int pass = 0;; ++pass) {
            const auto elapsed = clock_type::now() - start;
            if (pass > 0 && elapsed >= kWriting)
                break;
            const int retired = static_cast<int>(elapsed * height / kWriting);
            const int first = pass == 0 ? 0 : std::min(height - 1, retired);
            // Against a frame's order (top down, left to right): a write in progress as a frame
            // starts is to a cell the frame reads early.
            for (int y = height - 1; y >= first; --y) {
                for (int x = width - 1; x >= 0; --x)
                    write_cell(phase, pass, static_cast<SHORT>(x), static_cast<SHORT>(y));
                last[static_cast<std::size_t>(y)] = pass;
                tally.cells += width;
            }
            tally.pass_ended();
            GetConsoleScreenBufferInfo(out(), &info);
        }
        writing = false;
        if (printer.joinable())
            printer.join();
        const cell_passes::Position at = cell_passes::cursor(phase, width, height);
        SetConsoleCursorPosition(out(), {static_cast<SHORT>(at.x), static_cast<SHORT>(at.y)});
        std::string rows;
        for (int pass : last)
            rows += " " + std::to_string(pass);
        note("written %d%s", phase, rows.c_str());
        const timespec limit{30, 0};
        if (sigtimedwait(&go, nullptr, &limit) != SIGUSR1) {
            note("never looked at");
            return 1;
        }
        note("readback %d wrong %d", phase, read_back(phase, last, width));
    }
    note("passes %d fast %d held %d barrier %s cells %ld", tally.passes, tally.fast, tally.held,
         barrier() ? "yes" : "no", tally.cells);
    note("done");
    return 0;
}

int locked(bool printing) {
    wincon::ConsoleLock::allow_fast(false);
    return cells(printing);
}

int unheld(bool printing) {
    wincon::OutputCapture::allow_holding(false);
    return cells(printing);
}

} // namespace

int main(int argc, char **argv) {
    const probe::Mode modes[] = {
        {"cells", [] { return cells(false); }},
        {"cells-printing", [] { return cells(true); }},
        {"cells-locked", [] { return locked(false); }},
        {"cells-printing-locked", [] { return locked(true); }},
        {"cells-unheld", [] { return unheld(false); }},
        {"cells-printing-unheld", [] { return unheld(true); }},
    };
    return probe::run(argc, argv, modes);
}

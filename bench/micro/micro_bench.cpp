// Micro-benchmarks of the console emulation in memory (the headless host): what one library
// call costs without a terminal, and what the key decoder and the renderer cost per byte and
// per frame. After the run it sets the cost of a cputs character against a bare store of a
// character and an attribute into an array, measured in the same run.
#include "headless_console.h"
#include "key_decoder.h"
#include "library_state.h"
#include "renderer.h"
#include "screen_buffer.h"
#include "../workloads/workload.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 78 printable characters: a line of the log window's width.
const char kLine[] = "The quick brown fox jumps over the lazy dog; 0123456789 ABCDEFGHIJKLMNOPQRSTUV";
constexpr int kLineLength = sizeof kLine - 1;
static_assert(kLineLength == 78);

void fresh_console() {
    wincon::headless::install({});
    conio::reset_for_testing();
}

// The yardstick: each character and its attribute stored into a cell array, one scalar store
// each (volatile, so the loop is neither vectorised nor folded away).
void BM_BareStore(benchmark::State &state) {
    struct Pair {
        char ch;
        unsigned short attr;
    };
    static Pair cells[kLineLength];
    volatile Pair *out = cells;
    for (auto _ : state)
        for (int i = 0; i < kLineLength; ++i) {
            out[i].ch = kLine[i];
            out[i].attr = 0x1E;
        }
    state.SetItemsProcessed(state.iterations() * kLineLength);
}
BENCHMARK(BM_BareStore);

// A line written with cputs; the per-character figure includes both console calls of every
// character and the line's share of placing the cursor.
void BM_CputsCharacter(benchmark::State &state) {
    fresh_console();
    textattr(0x1E);
    for (auto _ : state) {
        gotoxy(1, 1);
        cputs(kLine);
    }
    state.SetItemsProcessed(state.iterations() * kLineLength);
}
BENCHMARK(BM_CputsCharacter);

// One scroll of the log's 78x13 window: a line feed on its bottom row.
void BM_WindowScroll(benchmark::State &state) {
    fresh_console();
    window(LOG_LEFT, LOG_TOP, LOG_RIGHT, LOG_BOTTOM);
    gotoxy(1, LOG_BOTTOM - LOG_TOP + 1);
    for (auto _ : state)
        cputs("\n");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowScroll);

void BM_PuttextFullScreen(benchmark::State &state) {
    fresh_console();
    static unsigned char cells[SCREEN_WIDTH * SCREEN_HEIGHT * 2];
    frame_cells(0, cells);
    for (auto _ : state)
        benchmark::DoNotOptimize(puttext(1, 1, SCREEN_WIDTH, SCREEN_HEIGHT, cells));
    state.SetItemsProcessed(state.iterations() * SCREEN_WIDTH * SCREEN_HEIGHT);
}
BENCHMARK(BM_PuttextFullScreen);

// A key queued in the console and read with getch; queueing it is included.
void BM_GetchQueuedKey(benchmark::State &state) {
    fresh_console();
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD key{};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = 0x41;
    key.Event.KeyEvent.uChar.AsciiChar = 'a';
    DWORD written = 0;
    for (auto _ : state) {
        WriteConsoleInputA(input, &key, 1, &written);
        benchmark::DoNotOptimize(getch());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetchQueuedKey);

// Typing as a terminal sends it: text, Enter, cursor and function keys with modifiers, UTF-8.
void BM_KeyDecoderByte(benchmark::State &state) {
    std::string input;
    while (input.size() < 1024)
        input += "The quick brown fox\r\x1b[A\x1b[B\x1b[1;5C\x1bOP\x1b[15~\x7f\t\xc3\xa9t\xc3\xa9 ";
    wincon::KeyDecoder decoder;
    std::vector<INPUT_RECORD> records;
    records.reserve(input.size() * 8);
    std::uint64_t now = 0;
    for (auto _ : state) {
        records.clear();
        decoder.feed(reinterpret_cast<const unsigned char *>(input.data()), input.size(), ++now, records);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_KeyDecoderByte);

// Frames that alternate between two screens: `next` draws the second from the first.
void render_frames(benchmark::State &state, const wincon::ScreenBuffer &a, const wincon::ScreenBuffer &b) {
    wincon::Renderer renderer;
    renderer.resize(SCREEN_WIDTH, SCREEN_HEIGHT);
    const SMALL_RECT window{0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    const CONSOLE_CURSOR_INFO cursor{25, TRUE};
    std::string out;
    out.reserve(1 << 16);
    renderer.render(a, window, {0, 0}, cursor, out);
    std::size_t bytes = 0;
    bool second = true;
    for (auto _ : state) {
        out.clear();
        renderer.render(second ? b : a, window, {0, 0}, cursor, out);
        bytes += out.size();
        second = !second;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

// Every cell of the screen changes: two frames of the full-screen workload.
void BM_RendererFullFrame(benchmark::State &state) {
    wincon::ScreenBuffer a(SCREEN_WIDTH, SCREEN_HEIGHT, 7), b(SCREEN_WIDTH, SCREEN_HEIGHT, 7);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            a.put_char(x, y, frame_char(0, x, y));
            a.put_attr(x, y, static_cast<WORD>(frame_attribute(0, x, y)));
            b.put_char(x, y, frame_char(1, x, y));
            b.put_attr(x, y, static_cast<WORD>(frame_attribute(1, x, y)));
        }
    render_frames(state, a, b);
}
BENCHMARK(BM_RendererFullFrame);

// The log window moved up by one line, with a new line at its bottom.
void BM_RendererScrolledLog(benchmark::State &state) {
    wincon::ScreenBuffer a(SCREEN_WIDTH, SCREEN_HEIGHT, 7), b(SCREEN_WIDTH, SCREEN_HEIGHT, 7);
    char words[LOG_WORDS_MAX + 1];
    auto draw = [&](wincon::ScreenBuffer &s, int first) {
        for (int row = 0; row <= LOG_BOTTOM - LOG_TOP; ++row) {
            char line[80];
            log_line_words(first + row, words);
            std::snprintf(line, sizeof line, "%6d %s", first + row + 1, words);
            for (int i = 0; line[i]; ++i) {
                s.put_char(LOG_LEFT - 1 + i, LOG_TOP - 1 + row, line[i]);
                s.put_attr(LOG_LEFT - 1 + i, LOG_TOP - 1 + row,
                           static_cast<WORD>(log_line_attribute(first + row)));
            }
        }
    };
    draw(a, 0);
    draw(b, 1);
    render_frames(state, a, b);
}
BENCHMARK(BM_RendererScrolledLog);

// Keeps what it needs for the closing comparison and reports as the console reporter does.
class Reporter : public benchmark::ConsoleReporter {
public:
    explicit Reporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            auto rate = run.counters.find("items_per_second");
            if (run.run_type == Run::RT_Iteration && rate != run.counters.end() && rate->second.value > 0)
                nanoseconds_per_item[run.benchmark_name()] = 1e9 / rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds_per_item;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Colours only on a terminal: a reporter of one's own does not get the library's choice.
    Reporter reporter(isatty(1) ? benchmark::ConsoleReporter::OO_ColorTabular
                                : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.flush();
    const auto &ns = reporter.nanoseconds_per_item;
    auto store = ns.find("BM_BareStore"), character = ns.find("BM_CputsCharacter");
    if (store != ns.end() && character != ns.end()) {
        double ratio = character->second / store->second;
        std::printf("\ncputs character %.2f ns, bare store %.2f ns: %.1fx (target <= 20x, %s)\n",
                    character->second, store->second, ratio, ratio <= 20 ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}

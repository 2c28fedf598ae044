// conio-bench: runs every workload program of the console library and its curses peers in an
// 80x25 pseudo-terminal, checks that each pair drew the same final screen, and prints wall
// time and bytes written with their ratios, and the least bytes the final screens need.
//
// Usage: conio-bench [--runs N] [--quick] [--only log|frames|scatter|keys|terms] [--screens]
// The workload programs are looked for beside this program. The exit status is 1 when a pair
// drew different screens or a program failed; missed targets are reported, not failed.
#include "least_bytes.h"
#include "pty_session.h"
#include "../workloads/workload.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::PtySession;
using bench::Screen;

struct Settings {
    int runs = 5;
    bool quick = false;
    bool screens = false;
    // Empty selects every workload; otherwise main compares it whole with each workload's name.
    std::string only;
    std::string directory; // where the workload programs are
};

// One run of one program.
struct Run {
    // Seconds; the tables multiply it by 1000 to print milliseconds.
    double wall = 0;
    std::uint64_t bytes = 0;
    // Stays empty when the session threw before take_model could fill it, so callers test error
    // before they dereference it.
    std::optional<Screen> screen;
    bool alternate = false;
    bool cursor_visible = true;
    // Counted from zero; terms_check adds 1 to both when it prints them.
    int cursor_x = 0, cursor_y = 0;
    unsigned position_queries = 0, attribute_queries = 0;
    std::string other_queries;
    std::vector<double> latencies; // seconds, key round trip only
    std::string error;             // empty when the run went well
};

// The median of several runs: wall time and bytes each on their own; the rest from the last.
struct Result {
    // Also carries the error of a run that failed, which is where callers look before they use the
    // medians.
    Run last;
    double wall = 0;
    std::uint64_t bytes = 0;
};

// Plain concatenation, so the directory comes without a trailing slash, as own_directory returns
// it.
std::string program_path(const Settings &s, const std::string &name) { return s.directory + "/" + name; }

// Copies out of the session all that the reports need, because the session is a local of the
// caller's try block and is gone when the Run is returned. It belongs after finish: the exit
// status is valid only from then on, and the wall time runs to the program's end.
void take_model(Run &run, const PtySession &session) {
    const bench::ScreenModel &m = session.model();
    run.wall = session.wall_seconds();
    run.bytes = session.bytes();
    run.screen = m.last_drawn();
    run.alternate = m.used_alternate();
    run.cursor_visible = m.cursor_visible();
    run.cursor_x = m.cursor_x();
    run.cursor_y = m.cursor_y();
    run.position_queries = m.position_queries();
    run.attribute_queries = m.attribute_queries();
    run.other_queries = m.other_queries();
    // An error already set is kept: a program killed after a time-out did not exit cleanly either,
    // and "timed out" says more than its status.
    if (!session.exited_cleanly() && run.error.empty())
        run.error = "the program did not exit cleanly (status " + std::to_string(session.status()) + ")";
}

// Runs the program to its end without typing anything. Failures come back in Run::error instead of
// as exceptions, so one program that cannot be started costs its own table row and the remaining
// workloads still run.
Run run_batch(const std::vector<std::string> &argv, const std::string &term, bool answer = true) {
    Run run;
    try {
        PtySession session(argv, {80, 25, term, answer});
        // The limit is in seconds. After a time-out the model is still taken, so the Run holds
        // what had been drawn until then, along with the error.
        if (!session.finish(120))
            run.error = "timed out";
        take_model(run, session);
    } catch (const std::exception &e) {
        run.error = e.what();
    }
    return run;
}

// Builds the row from the same KEYS_FORMAT that workload.h supplies. The text has to match what
// the program draws character for character, as run_keys waits for exactly this prefix. Anything
// beyond 63 characters would be cut off by snprintf.
std::string keys_row_text(int count, char key) {
    char text[64];
    std::snprintf(text, sizeof text, KEYS_FORMAT, count, key);
    return text;
}

// Compares only the first text.size() characters, so whatever follows on the row does not matter.
// A row shorter than the text compares unequal. The row counts from zero.
bool row_starts_with(const PtySession &session, int row, const std::string &text) {
    return session.model().screen().row_text(row).compare(0, text.size(), text) == 0;
}

// Types the keys one at a time and waits for each answer before sending the next, so a latency
// covers a single key and never a queue of them. The count in the expected text tells the answer
// to this key from the previous one even when the same letter comes twice in a row.
Run run_keys(const std::vector<std::string> &argv, int keys) {
    Run run;
    try {
        PtySession session(argv, {80, 25, "xterm-256color", true});
        // KEYS_ROW counts from 1, as conio's coordinates do; the model's rows count from 0.
        const int row = KEYS_ROW - 1;
        std::string expected = keys_row_text(0, '-');
        // Waits for the row with count 0 and '-' before typing. Otherwise the first latency would
        // include the program's start.
        if (!session.pump_until([&] { return row_starts_with(session, row, expected); }, 10)) {
            run.error = "the program never showed its first line";
        } else {
            for (int i = 1; i <= keys && run.error.empty(); ++i) {
                char key = keys_key(i);
                expected = keys_row_text(i, key);
                // The clock is read before the write, so the time the write into the terminal
                // takes is part of the round trip.
                double sent = session.now();
                session.send(std::string(1, key));
                if (!session.pump_until([&] { return row_starts_with(session, row, expected); }, 10))
                    run.error = "no answer to key " + std::to_string(i);
                // A key that got no answer is recorded too, with roughly the ten seconds waited.
                // The error ends the loop, and keys_workload prints no percentiles for a run with
                // an error.
                run.latencies.push_back(session.now() - sent);
            }
        }
        // Sent after a failure as well, so that the program gets its closing key before finish
        // waits for it to exit. The error from the key loop takes precedence over a time-out here.
        session.send("\r");
        if (!session.finish(10) && run.error.empty())
            run.error = "timed out";
        take_model(run, session);
    } catch (const std::exception &e) {
        run.error = e.what();
    }
    return run;
}

// Runs `once` the given number of times after one run that warms the caches up and is not
// counted.
template <typename Once> Result measure(int runs, Once once) {
    std::vector<double> walls;
    std::vector<std::uint64_t> bytes;
    Result result;
    // A single run gets no warm-up, so --quick and --runs 1 start each program just once, while
    // the default of 5 starts it six times. If the warm-up fails, its error keeps the loop below
    // from starting.
    if (runs > 1)
        result.last = once();
    for (int i = 0; i < runs && result.last.error.empty(); ++i) {
        result.last = once();
        // A failed run is left out of the medians and ends the series; its error stays in
        // result.last for the caller.
        if (!result.last.error.empty())
            break;
        walls.push_back(result.last.wall);
        bytes.push_back(result.last.bytes);
    }
    if (!walls.empty()) {
        // The two lists are sorted independently, so the median time and the median byte count may
        // come from different runs. With 5 runs index 2 picks the third smallest; with an even
        // number it is the upper of the two middle values, so 4 runs also give index 2.
        std::sort(walls.begin(), walls.end());
        std::sort(bytes.begin(), bytes.end());
        result.wall = walls[walls.size() / 2];
        result.bytes = bytes[bytes.size() / 2];
    }
    return result;
}

// A comma goes before a digit when the number of digits from there to the end is a multiple of
// three. For 1234567 that holds at index 1 (6 left) and index 4 (3 left), giving 1,234,567; the
// test for i > 0 keeps 123456 from starting with a comma.
std::string thousands(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Below 0.01 two decimals would leave little or nothing, so four are printed: 5 against 1000 gives
// 0.0050, not 0.01 or 0.00. A zero or negative divisor gives "-" instead of a division.
std::string ratio(double ours, double theirs) {
    if (theirs <= 0)
        return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, ours / theirs < 0.01 ? "%.4f" : "%.2f", ours / theirs);
    return buf;
}

// The unrounded value is compared, so 1.004 against a limit of 1 prints "1.00x, MISSED".
std::string verdict(double value, double limit) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2fx, %s", value, value <= limit ? "met" : "MISSED");
    return buf;
}

std::string queries(const Run &run) {
    std::string q = "cursor position " + std::to_string(run.position_queries) +
                    ", device attributes " + std::to_string(run.attribute_queries);
    if (!run.other_queries.empty()) {
        std::string others = run.other_queries;
        // Line breaks in the recorded queries would tear the table row apart, so they become
        // spaces.
        std::replace(others.begin(), others.end(), '\n', ' ');
        q += ", others: " + others;
    }
    return q;
}

// The bars at both ends make blanks at the edges of a row visible.
void print_screen(const Screen &screen) {
    for (int y = 0; y < screen.height(); ++y)
        std::printf("  |%s|\n", screen.row_text(y).c_str());
}

struct Peer {
    std::string label;
    std::vector<std::string> argv;
    bool reference = false; // the peer the targets are set against
};

struct Targets {
    double time = 0;  // at most this times the reference peer's wall time (0: none)
    double bytes = 0; // at most this times the reference peer's bytes (0: none)
};

// Raised by failed programs, differing screens and use of the alternate screen. Missed targets do
// not touch it. main turns any non-zero count into exit status 1.
int failures = 0;

// Runs a batch workload and prints its table.
void batch_workload(const Settings &s, const std::string &title, const std::vector<std::string> &ours,
                    const std::vector<Peer> &peers, const Targets &targets) {
    std::printf("\n%s (median of %d run%s)\n", title.c_str(), s.runs, s.runs == 1 ? "" : "s");
    std::printf("  %-34s %10s %12s %8s %8s  %s\n", "program", "time ms", "bytes", "time x",
                "bytes x", "final screen");
    Result mine = measure(s.runs, [&] { return run_batch(ours, "xterm-256color"); });
    // Without conio's own result there is nothing to compare with, so the peers are not run at
    // all. Past this point mine.last.screen may be dereferenced.
    if (!mine.last.error.empty()) {
        std::printf("  %-34s failed: %s\n", "conio", mine.last.error.c_str());
        ++failures;
        return;
    }
    std::printf("  %-34s %10.1f %12s\n", "conio", mine.wall * 1000, thousands(mine.bytes).c_str());
    // The peer the targets are set against, when it ran and drew the same screen.
    std::optional<Result> reference;
    // Points into the caller's peers, which outlive this function; it is set together with
    // reference, so testing reference covers both.
    const Peer *reference_peer = nullptr;
    for (const Peer &peer : peers) {
        Result r = measure(s.runs, [&] { return run_batch(peer.argv, "xterm-256color"); });
        // A failing peer loses only its own row; the others are still measured.
        if (!r.last.error.empty()) {
            std::printf("  %-34s failed: %s\n", peer.label.c_str(), r.last.error.c_str());
            ++failures;
            continue;
        }
        std::string where, screen = "same";
        // The screens compared are those of each program's last run, not of the run whose time
        // happened to be the median.
        bool same = mine.last.screen->same_picture(*r.last.screen, &where);
        if (!same) {
            screen = "DIFFERENT at " + where;
            ++failures;
        }
        std::printf("  %-34s %10.1f %12s %8s %8s  %s\n", peer.label.c_str(), r.wall * 1000,
                    thousands(r.bytes).c_str(), ratio(mine.wall, r.wall).c_str(),
                    ratio(static_cast<double>(mine.bytes), static_cast<double>(r.bytes)).c_str(),
                    screen.c_str());
        // A peer that drew something else did different work, so its time and bytes are no
        // measure; the target line is then left out.
        if (peer.reference && same) {
            reference = r;
            reference_peer = &peer;
        }
    }
    // Calculated from conio's final screen alone. It knows nothing of the lines or frames shown
    // before, so the ratio shows the cost of getting there as well as any waste.
    std::size_t least = bench::least_bytes(*mine.last.screen);
    std::printf("  %-34s %10s %12s %8s %8s\n", "least for the final screen", "",
                thousands(least).c_str(), "",
                ratio(static_cast<double>(mine.bytes), static_cast<double>(least)).c_str());
    std::printf("  conio: %s, %s\n", mine.last.alternate ? "ALTERNATE SCREEN USED" : "no alternate screen",
                queries(mine.last).c_str());
    // Using the alternate screen is a failure in itself, even when each picture matches.
    if (mine.last.alternate)
        ++failures;
    if (reference) {
        std::string line = "  target against " + reference_peer->label;
        if (targets.time > 0)
            line += ": time <= " + ratio(targets.time, 1) + "x (" +
                    verdict(mine.wall / reference->wall, targets.time) + ")";
        // A limit of 0 means no target, as for the bytes of the scattered writes, and drops that
        // part of the line.
        if (targets.bytes > 0)
            line += ", bytes <= " + ratio(targets.bytes, 1) + "x (" +
                    verdict(static_cast<double>(mine.bytes) / static_cast<double>(reference->bytes),
                            targets.bytes) +
                    ")";
        std::printf("%s\n", line.c_str());
    }
    if (s.screens) {
        std::printf("  conio's final screen:\n");
        print_screen(*mine.last.screen);
    }
}

// Takes the vector by value, so sorting leaves the caller's latencies in the order of the keys.
// The rank is rounded to the nearest index: with 100 values, p = 0.99 gives 98.01 + 0.5, cut to
// index 98, and p = 0.5 gives index 50. The empty case must return first, because size() - 1 would
// wrap round.
double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void keys_workload(const Settings &s, int keys) {
    std::printf("\nKey round trip: %s keys, each from its write into the terminal to the answer on "
                "the screen\n",
                thousands(static_cast<std::uint64_t>(keys)).c_str());
    std::printf("  %-34s %10s %10s %12s  %s\n", "program", "median us", "p99 us", "bytes", "final screen");
    // Each program runs once, without measure and its warm-up; the many keys within the run supply
    // the samples for the median.
    Run mine = run_keys({program_path(s, "keys-conio")}, keys);
    Run theirs = run_keys({program_path(s, "keys-curses")}, keys);
    double mine_median = percentile(mine.latencies, 0.5), theirs_median = percentile(theirs.latencies, 0.5);
    for (const Run *r : {&mine, &theirs}) {
        const char *label = r == &mine ? "conio" : "ncurses";
        if (!r->error.empty()) {
            std::printf("  %-34s failed: %s\n", label, r->error.c_str());
            ++failures;
            continue;
        }
        std::string screen;
        // The comparison is shown on the ncurses row, and only when both runs went well; the error
        // check above has already dealt with a failed ncurses run.
        if (r == &theirs && mine.error.empty()) {
            std::string where;
            screen = mine.screen->same_picture(*theirs.screen, &where) ? "same" : "DIFFERENT at " + where;
            if (screen != "same")
                ++failures;
        }
        std::printf("  %-34s %10.1f %10.1f %12s  %s\n", label, percentile(r->latencies, 0.5) * 1e6,
                    percentile(r->latencies, 0.99) * 1e6, thousands(r->bytes).c_str(), screen.c_str());
    }
    if (mine.error.empty() && theirs.error.empty()) {
        std::printf("  conio: %s, %s\n", mine.alternate ? "ALTERNATE SCREEN USED" : "no alternate screen",
                    queries(mine).c_str());
        std::printf("  target: median <= 1.00x ncurses' (%s)\n",
                    verdict(mine_median / theirs_median, 1.0).c_str());
    }
}

// The final frame of the scrolling log under terminal types other than xterm-256color, and
// with a terminal that answers no query.
void terms_check(const Settings &s, int lines) {
    std::printf("\nFinal frame under other terminal types (scrolling log, %s lines)\n",
                thousands(static_cast<std::uint64_t>(lines)).c_str());
    std::printf("  %-30s %8s  %-10s %-5s %-7s %-6s %s\n", "TERM", "time ms", "screen", "alt",
                "cursor", "shown", "queries");
    // One curses run under xterm-256color supplies the picture that every case below must match.
    // If it fails, no case is run.
    Run reference = run_batch({program_path(s, "log-curses"), "end", std::to_string(lines)},
                              "xterm-256color");
    if (!reference.error.empty()) {
        std::printf("  the reference run failed: %s\n", reference.error.c_str());
        ++failures;
        return;
    }
    struct Case {
        std::string term;
        bool answer;
    };
    std::vector<Case> cases;
    // TERM=dumb is left out: there the console has no screen buffer, as with redirected output.
    for (const char *term : {"xterm-256color", "xterm", "xterm-color", "screen", "screen-256color",
                             "tmux-256color", "rxvt-unicode-256color", "linux", "vt220", "vt100"})
        cases.push_back({term, true});
    // The same terminal type as the first case, but with queries left unanswered, so the two rows
    // show what the program's waiting for replies costs.
    cases.push_back({"xterm-256color", false});
    for (const Case &c : cases) {
        std::string label = c.answer ? c.term : c.term + ", no answers";
        // Each case is a single run with no warm-up, so its time is only a rough figure; the
        // picture is what counts here.
        Run r = run_batch({program_path(s, "log-conio"), std::to_string(lines)}, c.term, c.answer);
        if (!r.error.empty()) {
            std::printf("  %-30s failed: %s\n", label.c_str(), r.error.c_str());
            ++failures;
            continue;
        }
        std::string where;
        bool same = r.screen->same_picture(*reference.screen, &where);
        // A wrong picture and a used alternate screen in the same case count as one failure.
        if (!same || r.alternate)
            ++failures;
        char cursor[32];
        std::snprintf(cursor, sizeof cursor, "%d,%d", r.cursor_x + 1, r.cursor_y + 1);
        std::printf("  %-30s %8.1f  %-10s %-5s %-7s %-6s %s\n", label.c_str(), r.wall * 1000,
                    same ? "same" : "DIFFERENT", r.alternate ? "USED" : "no", cursor,
                    r.cursor_visible ? "yes" : "no", queries(r).c_str());
        if (!same)
            std::printf("    first difference: %s\n", where.c_str());
    }
}

std::string own_directory(const char *argv0) {
    char path[PATH_MAX];
    // readlink does not write a terminating zero, so the string is built from the returned length.
    // When the link cannot be read, argv[0] serves instead, and a name without a slash gives the
    // current directory.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string(argv0);
    std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

// Status 2 sets a wrong command line apart from the 1 of failed checks.
int usage() {
    std::fprintf(stderr, "usage: conio-bench [--runs N] [--quick] [--only log|frames|scatter|keys|terms] "
                         "[--screens]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    Settings s;
    s.directory = own_directory(argv[0]);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that lacks its value fails the i + 1 < argc test and falls through to usage().
        // atoi gives 0 for text that is not a number, which max raises to one run.
        if (a == "--runs" && i + 1 < argc)
            s.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--quick")
            s.quick = true;
        else if (a == "--screens")
            s.screens = true;
        else if (a == "--only" && i + 1 < argc)
            s.only = argv[++i];
        else
            return usage();
    }
    // Applied after all arguments are read, so --quick wins over --runs in whichever order they
    // were given.
    if (s.quick)
        s.runs = 1;
    // Quick runs also do a tenth of the work, in every workload.
    const int divisor = s.quick ? 10 : 1;
    auto wanted = [&](const char *name) { return s.only.empty() || s.only == name; };
    auto path = [&](const char *name) { return program_path(s, name); };

    // The conio program takes only the amount of work; the curses peers take a refresh mode before
    // it. The peer marked true, refreshing every 16 ms, is the one the closing limits apply to:
    // here at most 0.9 of its time and no more than its bytes.
    if (wanted("log")) {
        std::string lines = std::to_string(LOG_LINES / divisor);
        batch_workload(s, "Scrolling log: " + thousands(LOG_LINES / divisor) + " lines through a 78x13 window",
                       {path("log-conio"), lines},
                       {{"ncurses, refresh after every line", {path("log-curses"), "each", lines}},
                        {"ncurses, one refresh at the end", {path("log-curses"), "end", lines}},
                        {"ncurses, refresh every 16 ms", {path("log-curses"), "16ms", lines}, true}},
                       {0.9, 1.0});
    }
    if (wanted("frames")) {
        std::string frames = std::to_string(FRAME_COUNT / divisor);
        batch_workload(s, "Full-screen frames: " + thousands(FRAME_COUNT / divisor) + " frames of changing characters and colours",
                       {path("frames-conio"), frames},
                       {{"ncurses, refresh after every frame", {path("frames-curses"), "each", frames}},
                        {"ncurses, refresh every 16 ms", {path("frames-curses"), "16ms", frames}, true}},
                       {0.45, 0.45});
    }
    if (wanted("scatter")) {
        std::string writes = std::to_string(SCATTER_WRITES / divisor);
        batch_workload(s, "Scattered writes: " + thousands(SCATTER_WRITES / divisor) + " single cells, " +
                              std::to_string(SCATTER_PER_FRAME) + " per frame",
                       {path("scatter-conio"), writes},
                       {{"ncurses, refresh every 100 writes", {path("scatter-curses"), "each", writes}},
                        {"ncurses, refresh every 16 ms", {path("scatter-curses"), "16ms", writes}, true}},
                       {1.0, 0});
    }
    if (wanted("keys"))
        keys_workload(s, KEYS_COUNT / divisor);
    // A tenth of the log workload's lines, and a hundredth with --quick, since eleven cases run
    // one after another.
    if (wanted("terms"))
        terms_check(s, LOG_LINES / 10 / divisor);
    std::printf("\n%s\n", failures ? "SOME CHECKS FAILED" : "all final screens as expected");
    return failures ? 1 : 0;
}

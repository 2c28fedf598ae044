// The program's thread writes single cells while the host thread draws frames (the cell
// writing probe): at the end of every phase the terminal, a screen model fed with every byte
// of the probe's pseudo-terminal, must show each cell as the program last wrote it, and the
// console must read back the same. A frame that ran into a write it should have excluded
// clears the mark of a cell written during it, and that cell never reaches the terminal.
#include "cell_passes.h"
#include "pty_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Large: a cell stays lost only when the write a frame ran into was its row's last one, so
// the more rows (each with a last write) and the longer each frame, the likelier a frame that
// runs into a write meets one. At 120x40 one in four runs of a variant missed such a frame.
constexpr int kWidth = 160;
constexpr int kHeight = 80;

// The terminal's colour index of a console colour: DOS keeps blue in bit 0, ANSI red.
std::int16_t terminal_colour(int dos) {
    return static_cast<std::int16_t>(((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2) | (dos & 8));
}

bench::Cell expected_cell(int phase, int pass, int x, int y) {
    const unsigned attr = cell_passes::attribute(phase, pass, x, y);
    bench::Cell cell;
    cell.ch = static_cast<char32_t>(cell_passes::character(phase, pass, x, y));
    cell.fg = terminal_colour(static_cast<int>(attr & 0x0F));
    cell.bg = terminal_colour(static_cast<int>(attr >> 4));
    return bench::canonical(cell);
}

// Whether the terminal shows what the phase's rows last wrote and its cursor; otherwise
// `where` says what differs first.
bool shows(const bench::ScreenModel &model, int phase, const std::vector<int> &last,
           std::string &where) {
    const bench::Screen &screen = model.screen();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bench::Cell want = expected_cell(phase, last[static_cast<std::size_t>(y)], x, y);
            const bench::Cell got = bench::canonical(screen.at(x, y));
            if (!(got == want)) {
                where = "cell " + std::to_string(x) + "," + std::to_string(y) + " shows '" +
                        std::string(1, static_cast<char>(got.ch)) + "' " + std::to_string(got.fg) +
                        "/" + std::to_string(got.bg) + ", not '" +
                        std::string(1, static_cast<char>(want.ch)) + "' " +
                        std::to_string(want.fg) + "/" + std::to_string(want.bg);
                return false;
            }
        }
    const cell_passes::Position at = cell_passes::cursor(phase, kWidth, kHeight);
    if (model.cursor_x() != at.x || model.cursor_y() != at.y) {
        where = "cursor at " + std::to_string(model.cursor_x()) + "," +
                std::to_string(model.cursor_y()) + ", not " + std::to_string(at.x) + "," +
                std::to_string(at.y);
        return false;
    }
    return true;
}

class CellWrites : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        char dir[] = "/tmp/conio-cells-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        log_ = dir_ + "/log";
    }
    void TearDown() override {
        std::remove(log_.c_str());
        rmdir(dir_.c_str());
    }

    std::string log() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The rest of the first log line that starts with `prefix`, once there is one; false when
    // none came within the time.
    bool wait_for_line(bench::PtySession &session, const std::string &prefix, double seconds,
                       std::string &rest) const {
        return pump_until(session, seconds, [&] {
            std::istringstream lines(log());
            for (std::string line; std::getline(lines, line);)
                if (line.compare(0, prefix.size(), prefix) == 0) {
                    rest = line.substr(prefix.size());
                    return true;
                }
            return false;
        });
    }
    // Reads the terminal, a little at a time so that conditions outside it are seen too,
    // until `done` holds or the time has passed.
    template <typename Done>
    static bool pump_until(bench::PtySession &session, double seconds, Done done) {
        const auto give_up =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= give_up)
                return false;
            session.pump_until([] { return false; }, 0.01);
        }
        return true;
    }

    std::string dir_;
    std::string log_;
};

TEST_P(CellWrites, EveryCellReachesTheTerminalAsLastWritten) {
    const std::string mode = GetParam();
    bench::PtySession session({CONIO_CELL_WRITES_PROBE, mode, log_}, {kWidth, kHeight});
    std::string rest;
    // Generous limits: a sanitizer's build is slow, a passing run never waits for them.
    ASSERT_TRUE(wait_for_line(session, "ready ", 30, rest)) << log();
    const pid_t pid = static_cast<pid_t>(std::stol(rest));
    for (int phase = 0; phase < cell_passes::kPhases; ++phase) {
        const std::string number = std::to_string(phase);
        ASSERT_TRUE(wait_for_line(session, "written " + number + " ", 60, rest)) << log();
        std::vector<int> last;
        std::istringstream passes(rest);
        for (int pass; passes >> pass;)
            last.push_back(pass);
        ASSERT_EQ(last.size(), static_cast<std::size_t>(kHeight)) << rest;
        std::string where;
        const bool shown =
            pump_until(session, 3, [&] { return shows(session.model(), phase, last, where); });
        ASSERT_TRUE(shown) << mode << ", phase " << phase << ": " << where;
        ASSERT_EQ(kill(pid, SIGUSR1), 0);
        ASSERT_TRUE(wait_for_line(session, "readback " + number + " ", 30, rest)) << log();
        EXPECT_EQ(rest, "wrong 0") << mode << ", phase " << phase;
    }
    ASSERT_TRUE(wait_for_line(session, "passes ", 30, rest)) << log();
    int passes = -1, fast = -1, held = -1;
    char barrier[4] = "";
    ASSERT_EQ(std::sscanf(rest.c_str(), "%d fast %d held %d barrier %3s", &passes, &fast, &held,
                          barrier),
              4)
        << rest;
    // The passes ran the ways they were meant to: past the lock where the system has the
    // barrier and the way is not switched off; with the output flow held unless that is, and
    // let go again for what another thread prints.
    const bool locked = mode.find("-locked") != std::string::npos;
    const bool unheld = mode.find("-unheld") != std::string::npos;
    const bool printing = mode.find("-printing") != std::string::npos;
    if (locked || std::string(barrier) != "yes") {
        EXPECT_EQ(fast, 0) << rest;
    } else {
        EXPECT_GT(fast, 0) << rest;
    }
    if (unheld) {
        EXPECT_EQ(held, 0) << rest;
    } else {
#ifdef __linux__
        EXPECT_GT(held, 0) << rest;
#endif
    }
    if (printing) {
        EXPECT_LT(held, passes) << rest;
    }
    EXPECT_TRUE(session.finish(30));
    EXPECT_TRUE(session.exited_cleanly()) << "status " << session.status();
}

INSTANTIATE_TEST_SUITE_P(WhileTheHostDraws, CellWrites,
                         ::testing::Values("cells", "cells-printing", "cells-locked",
                                           "cells-printing-locked", "cells-unheld",
                                           "cells-printing-unheld"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace

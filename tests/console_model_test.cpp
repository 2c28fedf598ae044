// The emulated console's model on its own: which cells operations have reached, what a resize
// of the terminal does to buffer, window and cells, and how input records enter the queue.
#include "console.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wincon {
namespace {

void expect_window(const Console &c, SHORT left, SHORT top, SHORT right, SHORT bottom) {
    EXPECT_EQ(c.window.Left, left);
    EXPECT_EQ(c.window.Top, top);
    EXPECT_EQ(c.window.Right, right);
    EXPECT_EQ(c.window.Bottom, bottom);
}

// The cells of a buffer that operations have reached, row by row, as '#' and '.'.
std::string touched_map(const ScreenBuffer &b) {
    std::string map;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x)
            map += b.touched(x, y) ? '#' : '.';
        map += '\n';
    }
    return map;
}

TEST(ScreenBufferTouched, EveryWriteFillAndScrollMarksTheCellsItReachesAndNoOthers) {
    ScreenBuffer b(8, 4, 7);
    EXPECT_EQ(touched_map(b), "........\n........\n........\n........\n");
    b.put_char(1, 0, 'x');
    b.put_attr(6, 0, 0x1F);
    // A run goes on into the next row; a write of what the cell holds reaches it all the same.
    b.fill_chars({6, 1}, ' ', 4);
    const WORD attrs[2] = {7, 7};
    b.write_attrs({3, 3}, attrs, 2);
    EXPECT_EQ(touched_map(b), ".#....#.\n......##\n##......\n...##...\n");
    // Untouched cells still read as blanks of the buffer's attribute.
    EXPECT_EQ(b.at(0, 0), (Cell{' ', 7}));

    // A scroll reaches the cells it moves into and those of the source it fills.
    b.scroll({0, 0, 1, 0}, {0, 0, 7, 3}, 4, 2, Cell{' ', 7});
    EXPECT_EQ(touched_map(b), "##....#.\n......##\n##..##..\n...##...\n");
    // Cut to the clip: the cells outside it are not reached.
    b.scroll({0, 3, 7, 3}, {0, 0, 7, 1}, 0, 1, Cell{' ', 7});
    EXPECT_EQ(touched_map(b), "##....#.\n########\n##..##..\n...##...\n");

    // A resize keeps the marks of the cells it keeps; new cells are untouched.
    b.resize(10, 5, 7);
    EXPECT_EQ(touched_map(b),
              "##....#...\n########..\n##..##....\n...##.....\n..........\n");
    // Scrolling the whole buffer up a row gives every cell one.
    b.scroll_up_one(7);
    EXPECT_EQ(touched_map(b), "##########\n##########\n##########\n##########\n##########\n");
    b.resize(12, 5, 7);
    EXPECT_EQ(touched_map(b).substr(0, 13), "##########..\n");
}

TEST(ScreenBufferTouched, RunsApartInOneRowAreEachMarked) {
    ScreenBuffer b(10, 1, 7);
    const Cell blank{' ', 7};
    const SMALL_RECT all{0, 0, 9, 0};
    // Runs of a scroll's fill: two apart, then one between them, then one joining them.
    b.scroll({5, 0, 6, 0}, all, 20, 0, blank);
    b.scroll({1, 0, 1, 0}, all, 20, 0, blank);
    b.scroll({3, 0, 3, 0}, all, 20, 0, blank);
    EXPECT_EQ(touched_map(b), ".#.#.##...\n");
    b.scroll({2, 0, 8, 0}, all, 20, 0, blank);
    EXPECT_EQ(touched_map(b), ".########.\n");
}

TEST(ConsoleResize, TheBufferKeepsItsLargestSizeAndCellsAndTheWindowFollowsFromTheTopLeft) {
    Console c(80, 25, 7);
    c.screen.put_char(79, 24, '#');
    c.screen.put_attr(79, 24, 0x0C);
    c.screen.put_char(0, 0, 'a');

    EXPECT_TRUE(c.resize_window(60, 20));
    EXPECT_EQ(c.screen.width(), 80);
    EXPECT_EQ(c.screen.height(), 25);
    expect_window(c, 0, 0, 59, 19);
    EXPECT_EQ(c.screen.at(79, 24), (Cell{'#', 0x0C}));

    // Wider but shorter: the buffer grows in width only.
    EXPECT_TRUE(c.resize_window(100, 10));
    EXPECT_EQ(c.screen.width(), 100);
    EXPECT_EQ(c.screen.height(), 25);
    expect_window(c, 0, 0, 99, 9);

    EXPECT_TRUE(c.resize_window(90, 30));
    EXPECT_EQ(c.screen.width(), 100);
    EXPECT_EQ(c.screen.height(), 30);
    expect_window(c, 0, 0, 89, 29);
    EXPECT_EQ(c.screen.at(79, 24), (Cell{'#', 0x0C}));
    EXPECT_EQ(c.screen.at(0, 0).ch, 'a');
    EXPECT_EQ(c.screen.at(99, 29), (Cell{' ', 7}));
}

TEST(ConsoleResize, TheWindowMovesOnlyToShowACursorPlacedOutsideIt) {
    Console c(80, 25, 7);
    c.cursor = {10, 24};
    EXPECT_TRUE(c.resize_window(60, 20));
    // The cursor stays where it was in the buffer, outside the window, until it is placed.
    EXPECT_EQ(c.cursor.Y, 24);
    expect_window(c, 0, 0, 59, 19);
    c.place_cursor({70, 22});
    expect_window(c, 11, 3, 70, 22);
    // The same size again (a resume): the window stays where the cursor took it.
    EXPECT_FALSE(c.resize_window(60, 20));
    expect_window(c, 11, 3, 70, 22);
    // Another size: from the top-left again.
    EXPECT_TRUE(c.resize_window(60, 21));
    expect_window(c, 0, 0, 59, 20);
}

// A host that notes when it is told of queued input, and how much was queued by then.
class QueueWatcher : public ConsoleHost {
public:
    bool input_is_console() const override { return true; }
    bool output_is_console(int) const override { return true; }
    DWORD wait_for_input(Console &, std::unique_lock<ConsoleLock> &, DWORD) override {
        return WAIT_FAILED;
    }
    void input_queued(Console &c) override { told.push_back(c.input.size()); }
    std::vector<std::size_t> told;
};

TEST(ConsoleInput, QueuedRecordsWakeTheHostOnceTheyAreAllInTheQueue) {
    Console c(80, 25, 7);
    auto host = std::make_unique<QueueWatcher>();
    QueueWatcher &watcher = *host;
    c.host = std::move(host);
    INPUT_RECORD records[3] = {};
    for (INPUT_RECORD &r : records)
        r.EventType = KEY_EVENT;
    c.queue_input(records, 3);
    c.queue_input(records, 0); // nothing queued: nothing to wake for
    c.queue_input(records, 1);
    EXPECT_EQ(watcher.told, (std::vector<std::size_t>{3, 4}));
    c.input.pop_front(2);
    EXPECT_EQ(c.input.size(), 2u);
    c.input.pop_front(5); // more than there are: all of them
    EXPECT_TRUE(c.input.empty());
}

} // namespace
} // namespace wincon

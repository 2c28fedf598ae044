// The emulated console's model on its own: what a resize of the terminal does to buffer,
// window and cells.
#include "console.h"

#include <gtest/gtest.h>

namespace wincon {
namespace {

void expect_window(const Console &c, SHORT left, SHORT top, SHORT right, SHORT bottom) {
    EXPECT_EQ(c.window.Left, left);
    EXPECT_EQ(c.window.Top, top);
    EXPECT_EQ(c.window.Right, right);
    EXPECT_EQ(c.window.Bottom, bottom);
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

} // namespace
} // namespace wincon

// What the cell-writing probe writes and its test expects: the value of every cell in every
// pass of every phase (a different one from pass to pass, so that a cell left behind shows),
// and where each phase leaves the cursor.
#ifndef CONIO_TESTS_CELL_PASSES_H
#define CONIO_TESTS_CELL_PASSES_H

namespace cell_passes {

constexpr int kPhases = 8;

inline char character(int phase, int pass, int x, int y) {
    constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return letters[(phase * 11 + pass * 7 + x * 3 + y) % 52];
}

// Every colour pair, without the bits beyond them (underscore, reverse video).
inline unsigned short attribute(int phase, int pass, int x, int y) {
    return static_cast<unsigned short>((phase * 37 + pass * 13 + x * 5 + y * 3) % 256);
}

struct Position {
    int x;
    int y;
};

inline Position cursor(int phase, int width, int height) {
    return {(phase * 17 + 3) % width, (phase * 5 + 1) % height};
}

} // namespace cell_passes

#endif

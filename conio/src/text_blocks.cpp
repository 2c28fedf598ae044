// Rectangle copies between the screen and memory, and across the screen.
//
// Rectangles come in screen coordinates (1-based, rows counted from the top of the visible
// console window) and include both corners. In memory a rectangle is a block of cell pairs,
// row by row from its top-left: the character byte, then the low 8 bits of the attribute.
//
// Each copy is cut to the screen buffer before the console sees it: a Windows console would
// clip the region itself, but Wine's writes nothing for a region that starts left of or above
// the buffer, and 16-bit console coordinates could not hold a far-off corner anyway. The
// scratch array of console cells lives for one call and covers only the part inside the
// buffer. gettext stores a space in attribute 7 for every cell the console does not deliver,
// and movetext moves such blanks.
//
// A rectangle of zero width or height copies nothing and succeeds. One whose right edge lies
// more than one column left of its left edge (or bottom above top likewise), or whose block of
// cell pairs could not be addressed, is refused like a copy without memory: gettext and puttext
// return -1, movetext 0, and nothing is touched.
#include "screen_output.h"

#include <cstddef>
#include <memory>
#include <new>

namespace conio {

namespace {

constexpr char kBlankChar = ' ';
constexpr unsigned char kBlankAttribute = 7;

// A rectangle of console positions, inclusive, wide enough that no int argument overflows.
struct Block {
    long long left, top, right, bottom;
    long long width() const { return right - left + 1; }
    long long height() const { return bottom - top + 1; }
};

enum class Shape { empty, copyable, refused };

Block console_block(long long left, long long top, long long right, long long bottom) {
    const long long offset = screen_info.srWindow.Top;
    return {left - 1, top - 1 + offset, right - 1, bottom - 1 + offset};
}

// Whether the block can be copied, and how many bytes of cell pairs it takes.
Shape shape_of(const Block &b, std::size_t &bytes) {
    const long long w = b.width(), h = b.height();
    if (w < 0 || h < 0)
        return Shape::refused;
    if (w == 0 || h == 0)
        return Shape::empty;
    const auto limit = static_cast<unsigned long long>(PTRDIFF_MAX);
    const auto uw = static_cast<unsigned long long>(w), uh = static_cast<unsigned long long>(h);
    if (uw > limit / 2 / uh)
        return Shape::refused;
    bytes = static_cast<std::size_t>(2 * uw * uh);
    return Shape::copyable;
}

// The part of the block inside the screen buffer; false when there is none.
bool part_in_buffer(const Block &b, SMALL_RECT &region) {
    return clip_to_buffer(b.left, b.top, b.right, b.bottom, region);
}

std::unique_ptr<CHAR_INFO[]> scratch_cells(const SMALL_RECT &region) {
    const std::size_t count = static_cast<std::size_t>(region.Right - region.Left + 1) *
                              static_cast<std::size_t>(region.Bottom - region.Top + 1);
    return std::unique_ptr<CHAR_INFO[]>(new (std::nothrow) CHAR_INFO[count]);
}

COORD region_size(const SMALL_RECT &region) {
    return {static_cast<SHORT>(region.Right - region.Left + 1),
            static_cast<SHORT>(region.Bottom - region.Top + 1)};
}

// The offset of cell (x, y) of the block in its cell pairs.
std::size_t pair_offset(const Block &b, long long x, long long y) {
    return 2 * (static_cast<std::size_t>(y - b.top) * static_cast<std::size_t>(b.width()) +
                static_cast<std::size_t>(x - b.left));
}

// Reads the block into `pairs`; 1, or -1 without scratch memory.
int read_block(const Block &b, std::size_t bytes, unsigned char *pairs) {
    SMALL_RECT region;
    const bool inside = part_in_buffer(b, region);
    std::unique_ptr<CHAR_INFO[]> cells;
    if (inside) {
        cells = scratch_cells(region);
        if (!cells)
            return -1;
    }
    for (std::size_t i = 0; i < bytes; i += 2) {
        pairs[i] = static_cast<unsigned char>(kBlankChar);
        pairs[i + 1] = kBlankAttribute;
    }
    if (!inside)
        return 1;
    const COORD size = region_size(region);
    const std::size_t count = static_cast<std::size_t>(size.X) * static_cast<std::size_t>(size.Y);
    for (std::size_t i = 0; i < count; ++i) {
        cells[i].Char.UnicodeChar = 0;
        cells[i].Char.AsciiChar = kBlankChar;
        cells[i].Attributes = kBlankAttribute;
    }
    const SMALL_RECT wanted = region;
    ReadConsoleOutputA(hStdout, cells.get(), size, {0, 0}, &region);
    for (long long y = wanted.Top; y <= wanted.Bottom; ++y)
        for (long long x = wanted.Left; x <= wanted.Right; ++x) {
            const CHAR_INFO &cell = cells[static_cast<std::size_t>(y - wanted.Top) *
                                              static_cast<std::size_t>(size.X) +
                                          static_cast<std::size_t>(x - wanted.Left)];
            unsigned char *pair = pairs + pair_offset(b, x, y);
            pair[0] = static_cast<unsigned char>(cell.Char.AsciiChar);
            pair[1] = static_cast<unsigned char>(cell.Attributes & 0xFF);
        }
    return 1;
}

// Writes the cells of `pairs` that fall inside the buffer; 1, or -1 without scratch memory.
int write_block(const Block &b, const unsigned char *pairs) {
    SMALL_RECT region;
    if (!part_in_buffer(b, region))
        return 1;
    std::unique_ptr<CHAR_INFO[]> cells = scratch_cells(region);
    if (!cells)
        return -1;
    const COORD size = region_size(region);
    for (long long y = region.Top; y <= region.Bottom; ++y)
        for (long long x = region.Left; x <= region.Right; ++x) {
            CHAR_INFO &cell = cells[static_cast<std::size_t>(y - region.Top) *
                                        static_cast<std::size_t>(size.X) +
                                    static_cast<std::size_t>(x - region.Left)];
            const unsigned char *pair = pairs + pair_offset(b, x, y);
            cell.Char.UnicodeChar = 0;
            cell.Char.AsciiChar = static_cast<char>(pair[0]);
            cell.Attributes = pair[1];
        }
    WriteConsoleOutputA(hStdout, cells.get(), size, {0, 0}, &region);
    return 1;
}

// Moves the block's cells so that its top-left cell goes to window position (destleft,
// desttop): 1, or 0 when they cannot be moved (no memory, a failed read or write).
int move_block(const Block &from, int destleft, int desttop) {
    // Only the destination's part inside the buffer receives cells, so only the source cells
    // that land there are read: the same cells as a copy of the whole rectangle, with scratch
    // memory no larger than the buffer.
    const long long dl = destleft, dt = desttop;
    const Block to = console_block(dl, dt, dl + (from.right - from.left),
                                   dt + (from.bottom - from.top));
    SMALL_RECT region;
    if (!part_in_buffer(to, region))
        return 1;
    const Block target = {region.Left, region.Top, region.Right, region.Bottom};
    const long long dx = from.left - to.left, dy = from.top - to.top;
    const Block source = {target.left + dx, target.top + dy, target.right + dx,
                          target.bottom + dy};
    const std::size_t bytes =
        2 * static_cast<std::size_t>(target.width()) * static_cast<std::size_t>(target.height());
    // The whole source is read before anything is written, so source and destination may
    // overlap.
    std::unique_ptr<unsigned char[]> pairs(new (std::nothrow) unsigned char[bytes]);
    if (!pairs)
        return 0;
    if (read_block(source, bytes, pairs.get()) < 0 || write_block(target, pairs.get()) < 0)
        return 0;
    return 1;
}

// The shape of the three block calls: the library started, the block in buffer positions,
// 1 for an empty one, `refused` for one that cannot be copied (or a missing array), else what
// `copy` makes of the block and its size in bytes.
template <typename Copy>
int on_block(int left, int top, int right, int bottom, bool array_given, int refused, Copy copy) {
    conio_init();
    const Block b = console_block(left, top, right, bottom);
    std::size_t bytes = 0;
    const Shape shape = shape_of(b, bytes);
    if (shape == Shape::empty)
        return 1;
    if (shape == Shape::refused || !array_given)
        return refused;
    return copy(b, bytes);
}

} // namespace

} // namespace conio

using namespace conio;

#if defined(_WIN32)
#define CONIO_GETTEXT_LINK_NAME gettext
#else
// The C library has a gettext of its own here; conio.h maps programs' calls onto this name.
#define CONIO_GETTEXT_LINK_NAME conio_gettext
#endif

extern "C" {

int CONIO_GETTEXT_LINK_NAME(int left, int top, int right, int bottom, void *dest) {
    return on_block(left, top, right, bottom, dest != nullptr, -1,
                    [&](const Block &b, std::size_t bytes) {
                        return read_block(b, bytes, static_cast<unsigned char *>(dest));
                    });
}

int puttext(int left, int top, int right, int bottom, const void *source) {
    return on_block(left, top, right, bottom, source != nullptr, -1,
                    [&](const Block &b, std::size_t) {
                        return write_block(b, static_cast<const unsigned char *>(source));
                    });
}

int movetext(int left, int top, int right, int bottom, int destleft, int desttop) {
    return on_block(left, top, right, bottom, true, 0,
                    [&](const Block &from, std::size_t) { return move_block(from, destleft, desttop); });
}

} // extern "C"


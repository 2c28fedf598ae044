// The Windows console operations, as this emulation offers them where there is no system
// console. Types, constants and functions carry the Windows names, widths and behaviour, but
// live in namespace wincon, so none of them reaches a program that includes conio.h.
//
// Written from the documented behaviour of the console API: handles are opaque values,
// positions are 16-bit (column, row) pairs in the screen buffer, rectangles are inclusive.
#ifndef CONIO_CONSOLE_WINCON_API_H
#define CONIO_CONSOLE_WINCON_API_H

#include <cstdint>

namespace wincon {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using SHORT = std::int16_t;
using UINT = unsigned int;
using CHAR = char;
using WCHAR = char16_t;
using HANDLE = void *;
using LPDWORD = DWORD *;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

// A cast from an integer to a pointer is not a constant expression, so this is an inline const
// where its neighbours are constexpr. It differs from null, so a test for null does not catch it.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// The negative numbers wrap to unsigned 32-bit values: -10 becomes 0xFFFFFFF6.
constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
// Same bits as INFINITE, without a clash: that one is passed in as a timeout, this one comes back
// as a result.
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;

// Input modes.
constexpr DWORD ENABLE_PROCESSED_INPUT = 0x0001;
constexpr DWORD ENABLE_LINE_INPUT = 0x0002;
constexpr DWORD ENABLE_ECHO_INPUT = 0x0004;
constexpr DWORD ENABLE_WINDOW_INPUT = 0x0008;
// conio_init clears this bit in a second call, which reads the mode again and so keeps what the
// first call cleared.
constexpr DWORD ENABLE_MOUSE_INPUT = 0x0010;
constexpr DWORD ENABLE_INSERT_MODE = 0x0020;
constexpr DWORD ENABLE_QUICK_EDIT_MODE = 0x0040;
constexpr DWORD ENABLE_EXTENDED_FLAGS = 0x0080;
constexpr DWORD ENABLE_AUTO_POSITION = 0x0100;
// Output modes.
constexpr DWORD ENABLE_PROCESSED_OUTPUT = 0x0001;
// Output bits reuse the numbers of input bits (0x0002 is also ENABLE_LINE_INPUT), so a mode value
// means something only together with the handle it belongs to.
constexpr DWORD ENABLE_WRAP_AT_EOL_OUTPUT = 0x0002;

// Attribute bits.
constexpr WORD FOREGROUND_BLUE = 0x0001;
constexpr WORD FOREGROUND_GREEN = 0x0002;
constexpr WORD FOREGROUND_RED = 0x0004;
constexpr WORD FOREGROUND_INTENSITY = 0x0008;
constexpr WORD BACKGROUND_BLUE = 0x0010;
constexpr WORD BACKGROUND_GREEN = 0x0020;
constexpr WORD BACKGROUND_RED = 0x0040;
// The low four bits colour the character, the next four its background. The test program's 31 is
// 0x1F: blue background 0x10 plus all four foreground bits, bright white.
constexpr WORD BACKGROUND_INTENSITY = 0x0080;
// This bit and the next lie above the low byte, so gettext's cell pairs, which keep 8 bits of
// attribute, drop them.
constexpr WORD COMMON_LVB_REVERSE_VIDEO = 0x4000;
constexpr WORD COMMON_LVB_UNDERSCORE = 0x8000;

// Input record types.
constexpr WORD KEY_EVENT = 0x0001;
constexpr WORD MOUSE_EVENT = 0x0002;
constexpr WORD WINDOW_BUFFER_SIZE_EVENT = 0x0004;
constexpr WORD MENU_EVENT = 0x0008;
constexpr WORD FOCUS_EVENT = 0x0010;

// Control-key state.
constexpr DWORD RIGHT_ALT_PRESSED = 0x0001;
constexpr DWORD LEFT_ALT_PRESSED = 0x0002;
constexpr DWORD RIGHT_CTRL_PRESSED = 0x0004;
constexpr DWORD LEFT_CTRL_PRESSED = 0x0008;
constexpr DWORD SHIFT_PRESSED = 0x0010;
constexpr DWORD NUMLOCK_ON = 0x0020;
constexpr DWORD SCROLLLOCK_ON = 0x0040;
constexpr DWORD CAPSLOCK_ON = 0x0080;
constexpr DWORD ENHANCED_KEY = 0x0100;

constexpr UINT MB_ICONEXCLAMATION = 0x00000030;

// Counted from 0, while the library's own coordinates start at 1: column 1 is X 0.
struct COORD {
    SHORT X;
    SHORT Y;
};

// Both corners belong to the rectangle, so a width is Right - Left + 1: 0 to 79 is 80 columns. All
// zeros is one cell, not an empty area.
struct SMALL_RECT {
    SHORT Left;
    SHORT Top;
    SHORT Right;
    SHORT Bottom;
};

struct CHAR_INFO {
    // AsciiChar covers just one byte of the two. Code that stores a byte character sets
    // UnicodeChar to 0 first, so the other byte is not left indeterminate.
    union {
        WCHAR UnicodeChar;
        CHAR AsciiChar;
    } Char;
    WORD Attributes;
};

struct KEY_EVENT_RECORD {
    // A press and its release are separate records; code that counts keystrokes must look at this
    // field or it counts each twice.
    BOOL bKeyDown;
    WORD wRepeatCount;
    WORD wVirtualKeyCode;
    WORD wVirtualScanCode;
    union {
        WCHAR UnicodeChar;
        CHAR AsciiChar;
    } uChar;
    DWORD dwControlKeyState;
};

struct MOUSE_EVENT_RECORD {
    COORD dwMousePosition;
    DWORD dwButtonState;
    DWORD dwControlKeyState;
    DWORD dwEventFlags;
};

struct WINDOW_BUFFER_SIZE_RECORD {
    COORD dwSize;
};

struct MENU_EVENT_RECORD {
    UINT dwCommandId;
};

struct FOCUS_EVENT_RECORD {
    BOOL bSetFocus;
};

// EventType tells which member of the union is valid, so it has to be checked before Event is
// read.
struct INPUT_RECORD {
    WORD EventType;
    union {
        KEY_EVENT_RECORD KeyEvent;
        MOUSE_EVENT_RECORD MouseEvent;
        WINDOW_BUFFER_SIZE_RECORD WindowBufferSizeEvent;
        MENU_EVENT_RECORD MenuEvent;
        FOCUS_EVENT_RECORD FocusEvent;
    } Event;
};

// The cursor and window are both in buffer positions. With srWindow.Top at 100, a cursor at Y 104
// is on the fifth visible row, which is how conio_init gets cury.
struct CONSOLE_SCREEN_BUFFER_INFO {
    COORD dwSize;
    COORD dwCursorPosition;
    WORD wAttributes;
    SMALL_RECT srWindow;
    COORD dwMaximumWindowSize;
};

struct CONSOLE_CURSOR_INFO {
    DWORD dwSize;
    BOOL bVisible;
};

static_assert(sizeof(DWORD) == 4 && sizeof(WORD) == 2 && sizeof(SHORT) == 2);
static_assert(sizeof(CHAR_INFO) == 4);
static_assert(sizeof(KEY_EVENT_RECORD) == 16);
// The 2-byte EventType is followed by 2 bytes of padding, since the union needs 4-byte alignment;
// its largest member adds 16.
static_assert(sizeof(INPUT_RECORD) == 20);
static_assert(sizeof(CONSOLE_SCREEN_BUFFER_INFO) == 22);

// Handles.
HANDLE GetStdHandle(DWORD which);
BOOL SetStdHandle(DWORD which, HANDLE handle);

// Screen buffer.
BOOL GetConsoleScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO *info);
BOOL SetConsoleCursorPosition(HANDLE output, COORD position);
BOOL GetConsoleCursorInfo(HANDLE output, CONSOLE_CURSOR_INFO *info);
BOOL SetConsoleCursorInfo(HANDLE output, const CONSOLE_CURSOR_INFO *info);
BOOL SetConsoleTextAttribute(HANDLE output, WORD attributes);
BOOL WriteConsoleOutputCharacterA(HANDLE output, const CHAR *text, DWORD length, COORD position,
                                  LPDWORD written);
BOOL WriteConsoleOutputAttribute(HANDLE output, const WORD *attributes, DWORD length,
                                 COORD position, LPDWORD written);
BOOL ReadConsoleOutputCharacterA(HANDLE output, CHAR *text, DWORD length, COORD position,
                                 LPDWORD read);
BOOL ReadConsoleOutputAttribute(HANDLE output, WORD *attributes, DWORD length, COORD position,
                                LPDWORD read);
BOOL FillConsoleOutputCharacterA(HANDLE output, CHAR c, DWORD length, COORD position,
                                 LPDWORD written);
BOOL FillConsoleOutputAttribute(HANDLE output, WORD attribute, DWORD length, COORD position,
                                LPDWORD written);
// The size and origin describe the caller's cell array, the region the screen area. The region is
// also written back with the area actually copied, so read_block keeps its own copy for the loop
// that follows.
BOOL ReadConsoleOutputA(HANDLE output, CHAR_INFO *cells, COORD size, COORD origin,
                        SMALL_RECT *region);
BOOL WriteConsoleOutputA(HANDLE output, const CHAR_INFO *cells, COORD size, COORD origin,
                         SMALL_RECT *region);
BOOL ScrollConsoleScreenBufferA(HANDLE output, const SMALL_RECT *scroll, const SMALL_RECT *clip,
                                COORD destination, const CHAR_INFO *fill);
// Text written as a console stream does at the cursor (the C runtime's names write this way).
BOOL WriteConsoleA(HANDLE output, const void *text, DWORD length, LPDWORD written,
                   void *reserved);

// Modes.
BOOL GetConsoleMode(HANDLE handle, LPDWORD mode);
BOOL SetConsoleMode(HANDLE handle, DWORD mode);

// Input queue.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetNumberOfConsoleInputEvents(HANDLE input, LPDWORD count);
BOOL ReadConsoleInputA(HANDLE input, INPUT_RECORD *records, DWORD length, LPDWORD read);
BOOL PeekConsoleInputA(HANDLE input, INPUT_RECORD *records, DWORD length, LPDWORD read);
BOOL WriteConsoleInputA(HANDLE input, const INPUT_RECORD *records, DWORD length,
                        LPDWORD written);
BOOL FlushConsoleInputBuffer(HANDLE input);
// Reads characters in the input mode: with ENABLE_LINE_INPUT a whole line edited on the
// console (echoed with ENABLE_ECHO_INPUT) and ended by "\r\n", of which a short read leaves
// the rest for the next; else the characters of the key-downs queued, waiting for the first.
BOOL ReadConsoleA(HANDLE input, void *buffer, DWORD length, LPDWORD read, void *control);

// System.
DWORD GetLastError();
void SetLastError(DWORD code);
// The 32-bit count wraps after about 49.7 days. Unsigned subtraction still gives the elapsed time:
// from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);
BOOL MessageBeep(UINT type);

// The runtime's own key test: nonzero while a key-down waits in the console's input, which it
// leaves there.
int _kbhit();

} // namespace wincon

#endif

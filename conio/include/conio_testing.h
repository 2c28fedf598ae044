/* conio_testing: run a program's console code in a test, against a console in memory.
 *
 * Where the library emulates the Windows console (Linux and other POSIX systems), a test can
 * replace the process's console with one that lives in memory: of a size the test chooses, fed
 * with keys the test queues, its cells read back as text and attributes. Nothing is drawn on a
 * terminal and nothing waits: a read with no key queued fails at once as input that has ended
 * (getch then returns -1), so a test that forgot a key fails instead of hanging; delays are
 * counted instead of slept and bells are counted.
 *
 *     conio_testing_begin(40, 10);
 *     conio_testing_type("Ada\n");
 *     greet_user();                              the code under test: cputs, cgets, ...
 *     char row[64];
 *     conio_testing_row(1, row, sizeof row);     "Name? Ada"
 *     conio_testing_end();
 *
 * Not available on Windows, where the library drives the system console itself: this header
 * stops the build there.
 *
 * Coordinates are the library's screen coordinates, as gettext and window take them: column 1
 * is the buffer's first column, row 1 the top row of the visible window.
 *
 * Beginning or ending a test console restarts the library: its next call starts it afresh
 * against the console now in place (text window, attributes, push-back, wscroll and trace
 * settings all back to their start). The in-memory console takes the console's part only:
 * what the program prints through stdout or stderr still goes to those streams.
 *
 * One thread, like the library itself. C99 and C++. */
#ifndef CONIO_CONIO_TESTING_H
#define CONIO_CONIO_TESTING_H

#if defined(_WIN32)
#error "conio_testing.h needs the console emulation, which Windows builds do not use"
#endif

#include <conio.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The in-memory console's geometry and start. A zero field takes its default. */
typedef struct conio_testing_console {
    int width;         /* columns of the buffer and of the visible window; 0: 80 */
    int height;        /* rows of the visible window; 0: 25 */
    int buffer_height; /* rows of the screen buffer, at least height; 0: height */
    int window_top;    /* the buffer row (counted from 0) shown in the window's top row */
    int cursor_x;      /* the cursor, screen coordinates; 0: 1 */
    int cursor_y;      /* 0: 1 */
    int attribute;     /* of every cell and of the console's output; 0: 7, light grey on black */
} conio_testing_console;

/* Puts a blank console of width x height in place of the process's console, cursor at the
 * top-left, every cell a space in attribute 7. Returns 0, or -1 (changing nothing) when a size
 * is below 1 or above 32767 or the memory for it cannot be had. */
CONIO_API int conio_testing_begin(int width, int height);
/* The same with every field of the geometry chosen; -1 also when the window does not fit in
 * the buffer or the cursor lies outside the window. */
CONIO_API int conio_testing_begin_with(const conio_testing_console *console);
/* Drops the in-memory console: the process's own console (its terminal) comes back on the
 * library's next call. Harmless when none is in place. */
CONIO_API void conio_testing_end(void);

/* Keys for conio_testing_press are named by conio.h's CONIO_KEY_... names, the keys'
 * virtual-key codes: what getch returns after 224 for a key without a character
 * (getch() == 224, then CONIO_KEY_LEFT). CONIO_KEY_CODE(key) is that code, kept for tests
 * written when the names were 0x100 above it. */
#define CONIO_KEY_CODE(key) ((key) & 0xFF)

/* Modifiers for conio_testing_press, to be combined with |. */
enum { CONIO_MOD_SHIFT = 1, CONIO_MOD_CTRL = 2, CONIO_MOD_ALT = 4 };

/* Queues the keystrokes that type text, one key-down and its key-up per byte, with the key and
 * Shift state a US keyboard has for it: '\n' and '\r' are Enter, '\b' Backspace, '\t' Tab,
 * 27 Esc, other bytes below 32 Ctrl+letter, 127 Ctrl+Backspace, bytes from 128 on characters
 * of code page 437 that no key has. No separate Shift or Ctrl key events are queued (use
 * conio_testing_press for those). Returns the number of keystrokes queued, or -1 when no
 * in-memory console is in place or text is null. */
CONIO_API int conio_testing_type(const char *text);

/* Queues one keystroke as the Windows console queues it for a person pressing it: the
 * modifier keys' key-downs (Ctrl, Alt, Shift), the key's down and up, the modifiers' key-ups.
 * key is one of CONIO_KEY_..., a letter in upper case ('A' names the A key) or a digit, each
 * its virtual-key code. Lower case 'a' to 'o' is taken for the letter as well; from 'p' on
 * the codes are those of F1 to F11, so give letters in upper case. The
 * character is the one the US layout gives (Shift for capitals and the symbols over the
 * digits, Ctrl+letter the control code, Ctrl+Enter 10, Ctrl+Backspace 127, Ctrl+digit none);
 * keys without one (arrows, function keys, Shift alone) have none, so getch reports them as
 * 224 and the key code. Returns 0, or -1 for an unknown key or when no in-memory console is
 * in place. */
CONIO_API int conio_testing_press(int key, int modifiers);

/* Key-downs still queued: what getch has not yet taken. */
CONIO_API int conio_testing_keys_pending(void);

/* The screen. */

/* Copies the text of one row of the visible window, without its trailing spaces, into dest
 * (always terminated when size > 0; cut to fit). Characters are code-page 437 bytes as the
 * program wrote them. Returns the length of the row's text, which may exceed size - 1, or -1
 * for a row outside the window or when no in-memory console is in place. */
CONIO_API int conio_testing_row(int row, char *dest, size_t size);
/* The whole visible window the same way, each row followed by '\n', leaving out the rows after
 * the last one that holds text (a blank screen is ""). Returns the length, or -1. */
CONIO_API int conio_testing_screen(char *dest, size_t size);
/* The character byte (0 to 255) and the attribute of one cell of the visible window, or -1
 * outside it. */
CONIO_API int conio_testing_char(int x, int y);
CONIO_API int conio_testing_attr(int x, int y);

/* The console's cursor in screen coordinates (either pointer may be null); 0, or -1 when no
 * in-memory console is in place. */
CONIO_API int conio_testing_cursor(int *x, int *y);
/* 1 while the cursor is shown, 0 while it is hidden; its size in percent of the cell (1 to
 * 100). */
CONIO_API int conio_testing_cursor_visible(void);
CONIO_API int conio_testing_cursor_size(void);

/* Bells sounded and milliseconds of delay asked for since the console was put in place. */
CONIO_API unsigned long conio_testing_bells(void);
CONIO_API unsigned long conio_testing_slept(void);

#ifdef __cplusplus
}
#endif

#endif

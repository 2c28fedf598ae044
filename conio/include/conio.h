/* conio: the classic DOS console interface on the Windows console and on terminals.
 *
 * A text window inside the console, a cursor addressed relative to it, a current colour
 * attribute, direct character output with wrapping and scrolling, clearing and line scrolling,
 * rectangle copies, raw key input with one key of push-back, line input and formatted console
 * input. The library starts itself on first use; set the environment variable ZQCONIO to a
 * level above 0 (optionally followed by a comma and a file name) for a diagnostic trace.
 *
 * C99 and C++. */
#ifndef CONIO_CONIO_H
#define CONIO_CONIO_H

/* This header's guard, named so a build can tell it apart from other headers of this name. */
#define CONIO_LIBRARY_HEADER 1

#include <stdarg.h>

#if defined(_WIN32) && defined(CONIO_SHARED)
#if defined(CONIO_BUILDING)
#define CONIO_API __declspec(dllexport)
#else
#define CONIO_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && defined(CONIO_BUILDING)
#define CONIO_API __attribute__((visibility("default")))
#else
#define CONIO_API
#endif

/* Key names: the codes of keys in the default convention. A key without a character gives
 * CONIO_KEY_EXTENDED from getch, then its virtual-key code, named here (getch() == 224, then
 * getch() == CONIO_KEY_UP); the keys with a character (Backspace, Tab, Enter, Esc, Space) give
 * that character, which is their virtual-key code too. */
enum {
    CONIO_KEY_BACKSPACE = 0x08,
    CONIO_KEY_TAB = 0x09,
    CONIO_KEY_ENTER = 0x0D,
    CONIO_KEY_SHIFT = 0x10,
    CONIO_KEY_CTRL = 0x11,
    CONIO_KEY_ALT = 0x12,
    CONIO_KEY_ESCAPE = 0x1B,
    CONIO_KEY_SPACE = 0x20,
    CONIO_KEY_PAGE_UP = 0x21,
    CONIO_KEY_PAGE_DOWN = 0x22,
    CONIO_KEY_END = 0x23,
    CONIO_KEY_HOME = 0x24,
    CONIO_KEY_LEFT = 0x25,
    CONIO_KEY_UP = 0x26,
    CONIO_KEY_RIGHT = 0x27,
    CONIO_KEY_DOWN = 0x28,
    CONIO_KEY_INSERT = 0x2D,
    CONIO_KEY_DELETE = 0x2E,
    CONIO_KEY_F1 = 0x70,
    CONIO_KEY_F2,
    CONIO_KEY_F3,
    CONIO_KEY_F4,
    CONIO_KEY_F5,
    CONIO_KEY_F6,
    CONIO_KEY_F7,
    CONIO_KEY_F8,
    CONIO_KEY_F9,
    CONIO_KEY_F10,
    CONIO_KEY_F11,
    CONIO_KEY_F12,
    CONIO_KEY_EXTENDED = 224
};

/* The DOS form: a program built with CONIO_DOS defined (-DCONIO_DOS, or a #define before this
 * header) reaches the library through entry points of their own, named conio_dos_..., which
 * the names below are mapped to. They give DOS key codes (an extended key as 0 and its PC
 * keyboard code, modifier keys alone nothing), and the first of them to run starts the library
 * without switching the console input to raw mode: it is raw only while the library reads
 * keys, so standard input (gets, scanf, std::cin) gets the console's line editing in between.
 * Build every file of a program with it or every file without it. */
#if defined(CONIO_DOS)
#define gettextinfo conio_dos_gettextinfo
#define window conio_dos_window
#define gotoxy conio_dos_gotoxy
#define wherex conio_dos_wherex
#define wherey conio_dos_wherey
#define putch conio_dos_putch
#define cputs conio_dos_cputs
#define cprintf conio_dos_cprintf
#define clrscr conio_dos_clrscr
#define clreol conio_dos_clreol
#define delline conio_dos_delline
#define insline conio_dos_insline
#define textattr conio_dos_textattr
#define textcolor conio_dos_textcolor
#define textbackground conio_dos_textbackground
#define highvideo conio_dos_highvideo
#define lowvideo conio_dos_lowvideo
#define normvideo conio_dos_normvideo
#define _setcursortype conio_dos__setcursortype
#if defined(_WIN32)
#define gettext conio_dos_gettext
#else
#define conio_gettext conio_dos_gettext
#endif
#define puttext conio_dos_puttext
#define movetext conio_dos_movetext
#define getch conio_dos_getch
#define getche conio_dos_getche
#define zq_kbhit conio_dos_zq_kbhit
#define kbhit conio_dos_kbhit
#define cgets conio_dos_cgets
#define cscanf conio_dos_cscanf
#endif

/* The Windows C runtime's console names, with that runtime's behaviour, as the library's own
 * functions (conio_crt_...) on every platform, so that no runtime symbol takes their place.
 * _getch gives 0xE0 (grey navigation keys) or 0 (function keys) and then the PC keyboard code,
 * never a code for a modifier key alone; _kbhit takes nothing; _putch, _cputs and _cprintf
 * write at the console cursor in the console's attribute, as a console stream does, whatever
 * the library's window and attribute. Define CONIO_NO_RUNTIME_NAMES before this header for
 * none of these names. */
#if !defined(CONIO_NO_RUNTIME_NAMES)
#define _getch conio_crt_getch
#define _getche conio_crt_getche
#define _kbhit conio_crt_kbhit
#define _ungetch conio_crt_ungetch
#define _putch conio_crt_putch
#define _cputs conio_crt_cputs
#define _cprintf conio_crt_cprintf
#define _cscanf conio_crt_cscanf
#define _cgets conio_crt_cgets
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's state record: window in screen coordinates (1-based, rows counted from the top
 * of the visible console window), attributes, sizes and the remembered cursor in window
 * coordinates. */
typedef struct text_info {
    int winleft;
    int wintop;
    int winright;
    int winbottom;
    int attribute;
    int normattr;
    int currmode;
    int screenheight;
    int screenwidth;
    int bufferheight;
    int bufferwidth;
    int curx;
    int cury;
    int reserved1;
    int reserved2;
    int reserved3;
    int reserved4;
} text_info;

/* Colours. */
enum {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};
#define BLINK 128

/* Cursor types for _setcursortype. */
#define _NOCURSOR 0
#define _SOLIDCURSOR 1
#define _NORMALCURSOR 2

/* Text modes (textmode accepts and ignores them). */
#define LASTMODE (-1)
#define BW40 0
#define C40 1
#define BW80 2
#define C80 3
#define MONO 7
#define C4350 64

/* When 0, putch no longer scrolls the window at its bottom. */
extern CONIO_API int wscroll;

/* State. */
CONIO_API void gettextinfo(text_info *dest);

/* Window and cursor. */
CONIO_API void window(int left, int top, int right, int bottom);
CONIO_API void gotoxy(int x, int y);
CONIO_API int wherex(void);
CONIO_API int wherey(void);

/* Output. */
CONIO_API int putch(int c);
CONIO_API int cputs(const char *s);
CONIO_API int cprintf(const char *format, ...);

/* Clearing and line scrolling. */
CONIO_API void clrscr(void);
CONIO_API void clreol(void);
CONIO_API void delline(void);
CONIO_API void insline(void);

/* Attributes, cursor shape and minor operations. */
CONIO_API void textattr(int attribute);
CONIO_API void textcolor(int color);
CONIO_API void textbackground(int color);
CONIO_API void highvideo(void);
CONIO_API void lowvideo(void);
CONIO_API void normvideo(void);
CONIO_API void _setcursortype(int type);
CONIO_API void textmode(int mode);
CONIO_API void delay(unsigned milliseconds);
CONIO_API void reserved_op1(void);
CONIO_API void reserved_op2(void);

/* Rectangle copies, in screen coordinates, two bytes (character, attribute) per cell.
 * Outside Windows the C library has a gettext of its own (message translation), so there the
 * library's is linked as conio_gettext and programs still call gettext(left, top, right, bottom,
 * dest): see the end of this header. */
#if defined(_WIN32)
/* GCC knows gettext as a built-in, the message translation's gettext(const char *), and would
 * warn of this declaration in every program that includes the header; this one replaces it. */
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 8
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wbuiltin-declaration-mismatch"
#endif
CONIO_API int gettext(int left, int top, int right, int bottom, void *dest);
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 8
#pragma GCC diagnostic pop
#endif
#else
CONIO_API int conio_gettext(int left, int top, int right, int bottom, void *dest);
#endif
CONIO_API int puttext(int left, int top, int right, int bottom, const void *source);
CONIO_API int movetext(int left, int top, int right, int bottom, int destleft, int desttop);

/* Keys. */
CONIO_API int getch(void);
CONIO_API int getche(void);
CONIO_API int ungetch(int c);
CONIO_API int zq_kbhit(void);
CONIO_API int kbhit(void);
CONIO_API void conio_flush(void);

/* Line input and formatted input. */
CONIO_API char *cgets(char *buffer);
CONIO_API int cscanf(const char *format, ...);
/* The scan engine with callbacks of the caller's own: get returns the next character (0 to
 * 255) or -1 at the end of input; unget pushes one back. */
CONIO_API int _scan_format(const char *format, void *arg, int (*get)(void *arg),
                           int (*unget)(int ch, void *arg), va_list args);

#if !defined(CONIO_NO_RUNTIME_NAMES)
/* The C runtime's names (mapped above), with its prototypes. _cgets reads up to buffer[0]
 * characters (so buffer needs buffer[0] + 3 bytes); _cscanf echoes through _getche. */
CONIO_API int _getch(void);
CONIO_API int _getche(void);
CONIO_API int _kbhit(void);
CONIO_API int _ungetch(int c);
CONIO_API int _putch(int c);
CONIO_API int _cputs(const char *str);
CONIO_API int _cprintf(const char *format, ...);
CONIO_API int _cscanf(const char *format, ...);
CONIO_API char *_cgets(char *buffer);
#endif

#ifdef __cplusplus
}
#endif

#if !defined(_WIN32)
#if defined(__cplusplus)
/* An overload beside the C library's gettext(const char *). */
inline int gettext(int left, int top, int right, int bottom, void *dest) {
    return conio_gettext(left, top, right, bottom, dest);
}
#else
/* C has no overloads: gettext becomes a macro that calls ours with five arguments and the C
 * library's with one. The C library's header comes first, so that its own gettext macro (which
 * it defines when optimising) is replaced here and never defined again. */
#if defined(__has_include)
#if __has_include(<libintl.h>)
#include <libintl.h>
#endif
#endif
#undef gettext
#define CONIO_GETTEXT_PICK(a1, a2, a3, a4, a5, name, ...) name
#define gettext(...)                                                                               \
    CONIO_GETTEXT_PICK(__VA_ARGS__, conio_gettext, conio_gettext, conio_gettext, conio_gettext,     \
                       gettext, ~)(__VA_ARGS__)
#endif
#endif

#endif

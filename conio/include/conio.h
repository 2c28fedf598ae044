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

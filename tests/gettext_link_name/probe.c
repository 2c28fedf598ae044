/* One source file that calls both gettexts: the C library's message translation and the
 * library's rectangle copy. Built as C and as C++, with <libintl.h> included before or after
 * conio.h (LIBINTL_FIRST), at every optimisation level: glibc's header then defines gettext as
 * a macro in C. Exits 0 when each call reached its own function. */
#if defined(LIBINTL_FIRST)
#include <libintl.h>
#endif
#include <conio.h>
#if !defined(LIBINTL_FIRST)
#include <libintl.h>
#endif

#include <string.h>

int main(void) {
    unsigned char cells[4];
    const char *message;
    int copied;
    memset(cells, 0xEE, sizeof cells);
    message = gettext("an untranslated message");
    copied = gettext(1, 1, 2, 1, cells);
    if (strcmp(message, "an untranslated message") != 0)
        return 1;
    /* Whatever the console, two cells (character, attribute) came back. */
    if (copied != 1 || cells[0] == 0xEE || cells[3] == 0xEE)
        return 2;
    return 0;
}

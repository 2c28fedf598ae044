// Code page 437, the console's code page: the glyph of every byte and the way back from Unicode.
#ifndef CONIO_CONSOLE_CP437_H
#define CONIO_CONSOLE_CP437_H

#include <string_view>

namespace wincon::cp437 {

// The character a console draws for the byte.
char32_t glyph(unsigned char byte);
// The same in UTF-8 (one to three bytes).
std::string_view utf8(unsigned char byte);
// The byte whose glyph is c, or -1 when the code page has none. Below 0x80 the byte is c
// itself, control characters included (they arrive as keys, not as glyphs).
int from_unicode(char32_t c);

} // namespace wincon::cp437

#endif

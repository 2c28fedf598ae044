/* A framed box drawn with code page 437's line characters, shared by the examples. Plain C99. */
#ifndef EXAMPLE_FRAME_H
#define EXAMPLE_FRAME_H

enum frame_style { FRAME_SINGLE, FRAME_DOUBLE };

/* Draws a frame of width x height from the text window's top-left cell, in the current
 * attribute, its inside blank, and the title centred in its top edge. The window must be a
 * column wider than the frame, so that the bottom-right corner does not wrap and scroll it. */
void draw_frame(int width, int height, enum frame_style style, const char *title);

#endif

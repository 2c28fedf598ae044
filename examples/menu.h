/* A menu in a box, moved with the arrow keys: the code behind example-menu and
 * example-menu-dos, and what menu_test.c tests. Plain C99. */
#ifndef EXAMPLE_MENU_H
#define EXAMPLE_MENU_H

/* Draws the items in a framed box whose top-left corner is (left, top) in screen coordinates,
 * the chosen one highlighted, and lets the user move with Up and Down (Home and End to the
 * ends, wrapping at both) and choose with Enter. Returns the index of the chosen item, or -1
 * for Esc and when the input has ended. The box stays on the screen. */
int menu_choose(const char *title, const char *const items[], int count, int left, int top);

#endif

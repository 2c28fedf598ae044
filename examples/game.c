/* A small game loop: stars fall, the basket catches them. Left and Right move the basket,
 * Esc ends the game, and so do three stars missed. The loop draws a frame, sleeps with delay,
 * and takes every key waiting (kbhit, then getch) without ever waiting for one. Plain C99. */
#include <conio.h>

#include <stdlib.h>

enum { FIELD_LEFT = 2, FIELD_TOP = 3, BASKET_WIDTH = 5, LIVES = 3, FRAME_MS = 40 };

static const int field_colours = LIGHTGRAY + (BLACK << 4);
static const int bar_colours = BLACK + (CYAN << 4);
static const int star_colours = YELLOW + (BLACK << 4);
static const int basket_colours = LIGHTGREEN + (BLACK << 4);

struct game {
    int width, bottom;  /* the field: columns FIELD_LEFT to width, rows FIELD_TOP to bottom */
    int basket;         /* the basket's leftmost column */
    int star_x, star_y; /* the falling star */
    int score, lives;
};

/* Writes text at a screen position in the colours. */
static void put_at(int x, int y, int colours, const char *text) {
    textattr(colours);
    gotoxy(x, y);
    cputs(text);
}

static void draw_status(const struct game *g) {
    textattr(bar_colours);
    gotoxy(1, 1);
    clreol();
    cprintf(" Stars  Score %d  Lives %d   Left/Right move, Esc ends", g->score, g->lives);
}

static void draw_basket(const struct game *g, int colours) {
    put_at(g->basket, g->bottom, colours, colours == field_colours ? "     " : "\\___/");
}

static void new_star(struct game *g) {
    g->star_x = FIELD_LEFT + rand() % (g->width - FIELD_LEFT + 1);
    g->star_y = FIELD_TOP;
}

/* Takes every key waiting and moves the basket; 0 once Esc (or the end of input) came. */
static int take_keys(struct game *g) {
    while (kbhit()) {
        int c = getch();
        if (c == CONIO_KEY_ESCAPE || c == -1)
            return 0;
        if (c != CONIO_KEY_EXTENDED)
            continue;
        int step = 0;
        switch (getch()) {
        case CONIO_KEY_LEFT: step = -2; break;
        case CONIO_KEY_RIGHT: step = 2; break;
        }
        int next = g->basket + step;
        if (next < FIELD_LEFT)
            next = FIELD_LEFT;
        if (next > g->width - BASKET_WIDTH + 1)
            next = g->width - BASKET_WIDTH + 1;
        if (next != g->basket) {
            draw_basket(g, field_colours);
            g->basket = next;
            draw_basket(g, basket_colours);
        }
    }
    return 1;
}

/* One step of the star: down a row, or caught or missed at the bottom. */
static void step_star(struct game *g) {
    put_at(g->star_x, g->star_y, field_colours, " ");
    if (++g->star_y < g->bottom) {
        put_at(g->star_x, g->star_y, star_colours, "*");
        return;
    }
    if (g->star_x >= g->basket && g->star_x < g->basket + BASKET_WIDTH)
        ++g->score;
    else
        --g->lives;
    draw_basket(g, basket_colours);
    draw_status(g);
    new_star(g);
}

int main(void) {
    text_info screen;
    gettextinfo(&screen);
    srand(7);
    struct game g;
    g.width = screen.screenwidth - 1;
    g.bottom = screen.screenheight - 1;
    g.basket = (g.width - BASKET_WIDTH) / 2;
    g.score = 0;
    g.lives = LIVES;

    _setcursortype(_NOCURSOR);
    textattr(field_colours);
    clrscr();
    draw_status(&g);
    draw_basket(&g, basket_colours);
    new_star(&g);

    int frame = 0;
    while (g.lives > 0 && take_keys(&g)) {
        if (++frame % 3 == 0) /* the star falls a row every third frame */
            step_star(&g);
        delay(FRAME_MS);
    }

    _setcursortype(_NORMALCURSOR);
    put_at(1, screen.screenheight, field_colours, "");
    cprintf("Game over: %d caught.\r\n", g.score);
    normvideo();
    return 0;
}

// The real terminal's modes and the hand-back that returns it to the state the program found
// it in. Raw mode is entered once per terminal device; everything the hand-back needs (the
// saved modes, the descriptors to put back, a prepared byte string, where to leave the
// cursor) is kept in static storage beforehand, so that a signal handler can run the hand-back
// with write, dup2 and tcsetattr alone. The hand-back runs once, whichever way out comes
// first; a stop (SIGTSTP) gives the terminal back for the time being and a continue takes it
// again.
#ifndef CONIO_CONSOLE_TERMINAL_MODES_H
#define CONIO_CONSOLE_TERMINAL_MODES_H

#include <string_view>

#include <termios.h>

namespace wincon::terminal_modes {

// Saves the modes of the terminal behind `fd` (once per device; `fd` is kept for the
// hand-back and must stay open until reset) and makes it raw: no echo, no
// line editing, no output processing, and, when `keys_are_read`, no signals from keys (Ctrl+C
// becomes a byte the host reads). A terminal that is only drawn on keeps its signal keys, as
// nothing else would see them. Modes found already raw by another instance of the library (a
// program beside this one on the terminal) are that instance's to hand back: the hand-back
// leaves them. Returns false when `fd` is not a terminal.
bool enter_raw(int fd, bool keys_are_read);
// The modes the terminal behind `fd` had before raw mode, or null.
const termios *saved_modes(int fd);

// The bytes the hand-back writes to `fd` (the terminal drawn on), ahead of the cursor move.
void prepare_hand_back(int fd, std::string_view bytes);
// The 0-based terminal cell where the hand-back leaves the cursor; kept up to date after every
// frame.
void set_cursor(int column, int row);
// On hand-back, `saved` is put back on `target` with dup2.
void restore_descriptor(int saved, int target);

// Installs the handlers of the terminating and fatal signals (hand-back, then the signal again
// with its default action), of SIGTSTP and SIGCONT (give back, stop, take again) and of
// SIGWINCH. Signals the program already handles or ignores are left alone. `wake_fd` gets a
// byte when a resize or a continue wants the host's attention.
void install_signal_handlers(int wake_fd);
// Runs before the hand-back of a terminating signal, in the signal's thread: `hook` must be
// async-signal-safe. The host uses it to have what the program wrote last drawn.
void before_fatal_hand_back(void (*hook)());
// Whether a resize or a continue came since the last ask; asking clears it.
bool take_resized();
bool take_resumed();

// Gives the terminal back, once: the prepared bytes and the cursor move, the saved descriptors,
// the saved modes. Async-signal-safe. Later calls do nothing and return false.
bool hand_back();
bool handed_back();
// Takes the terminal again after a hand-back, raw as before (the descriptors are already
// back and stay): for a console call that comes after the exit steps. False where the
// terminal is not this process's or was not handed back.
bool take_again();

// Forgets the terminal after a hand-back, so that a later attach starts afresh.
void reset();

} // namespace wincon::terminal_modes

#endif

// Which console the platform functions work on, and how handles map onto it. Handles are small
// fixed values: the console's input, its screen buffer (reached through standard output or
// standard error), or a standard stream that is not the console, on which every console
// operation fails as it does on Windows for a redirected handle.
#ifndef CONIO_CONSOLE_CONSOLE_REGISTRY_H
#define CONIO_CONSOLE_CONSOLE_REGISTRY_H

#include "console.h"

#include <cstdint>
#include <memory>

namespace wincon::registry {

// The console's own handles: its input, and its screen buffer as standard output and as
// standard error reach it.
inline HANDLE const kConsoleInput = reinterpret_cast<HANDLE>(std::intptr_t{3});
inline HANDLE const kConsoleOutput = reinterpret_cast<HANDLE>(std::intptr_t{7});
inline HANDLE const kConsoleError = reinterpret_cast<HANDLE>(std::intptr_t{11});

// The active console, created from the process's terminal on first use; null when there is
// no console at all.
Console *active();
// Makes `console` the active one (null drops it); the next active() without one installed
// attaches the terminal again.
void install(std::unique_ptr<Console> console);

// The console behind a handle, or null (with the last error set) when the handle is not one
// of the console's input (for_input) or of its screen buffer.
Console *console_for(HANDLE handle, bool for_input);

} // namespace wincon::registry

namespace wincon {
// Made by the terminal host: the console of the process's terminal, or null when none of the
// standard streams is a terminal.
std::unique_ptr<Console> make_terminal_console();
} // namespace wincon

#endif

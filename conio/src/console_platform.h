// The console the library drives: the Windows console itself where there is one, elsewhere the
// emulation's functions of the same names and behaviour. The library is written once against
// these names and never knows which side it runs on.
#ifndef CONIO_SRC_CONSOLE_PLATFORM_H
#define CONIO_SRC_CONSOLE_PLATFORM_H

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "wincon_api.h"
using namespace wincon;
#endif

#endif

#pragma once
// The one way this folder includes the Windows API: without the rarely used parts and without
// the min/max macros that would clash with the standard library. The DWM and process status
// headers come after <windows.h>, which they need and which must see the defines first.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <dwmapi.h>
#include <psapi.h>
// clang-format on

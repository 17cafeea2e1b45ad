#pragma once
// The one way this folder includes the Windows API: without the rarely used parts and without
// the min/max macros that would clash with the standard library. The DWM, process status and
// shell headers come after <windows.h>, which they need and which must see the defines first;
// files of this folder include them through here, never directly.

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
#include <shellapi.h>
// clang-format on

#pragma once
// The one way the Windows shell includes the WebView2 SDK: after the Windows API (which it needs)
// and the COM owner of the platform layer.

// clang-format off
#include "os/win32/windows_api.h"
#include <objbase.h>
#include <WebView2.h>
// clang-format on

#include "os/win32/com_ptr.h"

#pragma once
// The desktop composer's calls (dwmapi.dll). dwmapi.dll is no KnownDLL, so it is loaded at run
// time from the system folder instead of imported (see os/io/system_library.h). Each call answers
// as the function of that name, or HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) when the system has
// no such function.

#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

HRESULT dwm_get_window_attribute(HWND window, DWORD attribute, void* value, DWORD size) noexcept;
HRESULT dwm_set_window_attribute(HWND window, DWORD attribute, const void* value, DWORD size) noexcept;
HRESULT dwm_extend_frame_into_client_area(HWND window, const MARGINS& margins) noexcept;

} // namespace nimbradock::os::win32

#include "os/win32/dwm_calls.h"

#include "os/io/system_library.h"

namespace nimbradock::os::win32 {
namespace {

constexpr const wchar_t* kDwmLibrary = L"dwmapi.dll";
const HRESULT kNoSuchFunction = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

} // namespace

HRESULT dwm_get_window_attribute(HWND window, DWORD attribute, void* value, DWORD size) noexcept
{
    static const auto function
        = io::system_function_as<decltype(DwmGetWindowAttribute)>(kDwmLibrary, "DwmGetWindowAttribute");
    return function ? function(window, attribute, value, size) : kNoSuchFunction;
}

HRESULT dwm_set_window_attribute(HWND window, DWORD attribute, const void* value, DWORD size) noexcept
{
    static const auto function
        = io::system_function_as<decltype(DwmSetWindowAttribute)>(kDwmLibrary, "DwmSetWindowAttribute");
    return function ? function(window, attribute, value, size) : kNoSuchFunction;
}

HRESULT dwm_extend_frame_into_client_area(HWND window, const MARGINS& margins) noexcept
{
    static const auto function
        = io::system_function_as<decltype(DwmExtendFrameIntoClientArea)>(kDwmLibrary, "DwmExtendFrameIntoClientArea");
    return function ? function(window, &margins) : kNoSuchFunction;
}

} // namespace nimbradock::os::win32

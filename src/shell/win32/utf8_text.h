#pragma once
// Texts between the Windows API's UTF-16 and our UTF-8, and HRESULTs as texts.

#include <string>
#include <string_view>

#include "os/win32/windows_api.h"

namespace nimbradock::shell::win32 {

std::string utf8_of(const wchar_t* text);
std::wstring wide_of(std::string_view utf8);

// "0x80070002: The system cannot find the file specified." for logs and the start-up message.
std::string hresult_text(HRESULT result);

} // namespace nimbradock::shell::win32

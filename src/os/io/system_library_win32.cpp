#include <windows.h>

#include "os/io/system_library.h"

namespace nimbradock::os::io {

void* system_function(const wchar_t* dll, const char* name) noexcept
{
    // Never freed: the functions handed out stay valid until the process ends.
    HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

} // namespace nimbradock::os::io

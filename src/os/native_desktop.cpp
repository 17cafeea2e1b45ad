#include "os/native_desktop.h"

#ifdef _WIN32
#include "os/win32/win32_desktop.h"
#endif

namespace nimbradock::os {

std::unique_ptr<Desktop> make_native_desktop()
{
#ifdef _WIN32
    return std::make_unique<win32::Win32Desktop>();
#else
    return nullptr;
#endif
}

} // namespace nimbradock::os

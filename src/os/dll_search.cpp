#include "os/dll_search.h"

#ifdef _WIN32
#include "os/win32/windows_api.h"
#endif

namespace nimbradock::os {

void restrict_dll_search_to_system()
{
#ifdef _WIN32
    // Also leaves the current directory out of LoadLibrary's search for good.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
#endif
}

} // namespace nimbradock::os

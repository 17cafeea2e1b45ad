#pragma once
// Functions of Windows DLLs that are not among the KnownDLLs (the system's preloaded set), loaded
// at run time from the system folder. Imported statically, such a DLL would be looked up through
// the search path, the program's folder first, before main could restrict that search: a planted
// copy beside the program would run. Loaded here with LOAD_LIBRARY_SEARCH_SYSTEM32, only the
// system's own copy can.
//
// Windows only.

namespace nimbradock::os::io {

// The function `name` of the DLL `dll` in the system folder; null when either is missing. The DLL
// stays loaded for the life of the process, as a static import would. Callers keep the answer in
// a function-local static, so each function is looked up once.
void* system_function(const wchar_t* dll, const char* name) noexcept;

// The same, as a pointer to the function's type: system_function_as<decltype(DwmGetWindowAttribute)>(...).
template<typename Function> Function* system_function_as(const wchar_t* dll, const char* name) noexcept
{
    return reinterpret_cast<Function*>(system_function(dll, name));
}

} // namespace nimbradock::os::io

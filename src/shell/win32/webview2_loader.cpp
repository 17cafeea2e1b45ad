#include "shell/win32/webview2_loader.h"

#include "os/io/system_error_text.h"
#include "shell/win32/com_callback.h"

namespace nimbradock::shell::win32 {
namespace {

template<typename Function> Function entry_point(HMODULE module, const char* name)
{
    // GetProcAddress hands every entry point out as one generic function pointer type.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

std::expected<std::filesystem::path, std::string> program_folder()
{
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD units = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (units == 0)
            return std::unexpected(
                "cannot read the program's own path: " + os::io::system_error_text(static_cast<int>(GetLastError())));
        if (units < path.size()) {
            path.resize(units);
            return std::filesystem::path(path).parent_path();
        }
        if (path.size() >= 32768)
            return std::unexpected(std::string("the program's own path is too long"));
        path.resize(path.size() * 2);
    }
}

std::expected<WebView2Loader, std::string> WebView2Loader::load(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / kLoaderFileName;
    // A full path, and the library's own imports from the system folder only.
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module)
        return std::unexpected("cannot load " + utf8_of(file.c_str()) + ": "
            + os::io::system_error_text(static_cast<int>(GetLastError())));
    WebView2Loader loader;
    loader.m_module.reset(module);
    loader.m_version = entry_point<VersionFunction>(module, "GetAvailableCoreWebView2BrowserVersionString");
    loader.m_create = entry_point<CreateFunction>(module, "CreateCoreWebView2EnvironmentWithOptions");
    if (!loader.m_version || !loader.m_create)
        return std::unexpected(utf8_of(file.c_str()) + " lacks the WebView2 entry points");
    return loader;
}

std::expected<std::string, std::string> WebView2Loader::runtime_version() const
{
    CoTaskText version;
    const HRESULT result = m_version(nullptr, version.put());
    // Without a runtime the loader answers "file not found", or success with no version at all.
    if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || (SUCCEEDED(result) && !version.get()))
        return std::unexpected(std::string(kRuntimeMissing));
    if (FAILED(result))
        return std::unexpected("the WebView2 runtime cannot be found: " + hresult_text(result));
    return version.utf8();
}

std::expected<void, std::string> WebView2Loader::create_environment(const std::filesystem::path& user_data_folder,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) const
{
    const HRESULT result = m_create(nullptr, user_data_folder.c_str(), nullptr, completed);
    if (FAILED(result))
        return std::unexpected("the WebView2 environment cannot be created: " + hresult_text(result));
    return {};
}

} // namespace nimbradock::shell::win32

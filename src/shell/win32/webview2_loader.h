#pragma once
// WebView2's loader library, WebView2Loader.dll, which ships beside nimbradock.exe. It is loaded
// by its full path in the program's own folder, never through the DLL search path, and only its
// two entry points are used: which runtime is installed, and creating an environment.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "shell/win32/webview2_api.h"

namespace nimbradock::shell::win32 {

inline constexpr const wchar_t* kLoaderFileName = L"WebView2Loader.dll";
// What runtime_version answers when the system has no runtime at all: the words the installer
// uses too (packaging/windows/webview2_runtime.nsh), and how the start-up failure knows to say
// where the runtime comes from.
inline constexpr const char* kRuntimeMissing = "the Microsoft Edge WebView2 Runtime is not installed";

class WebView2Loader {
public:
    // Loads the library from `folder`. The error names the file and the system's reason.
    static std::expected<WebView2Loader, std::string> load(const std::filesystem::path& folder);

    // The installed runtime's version, or the reason there is none (kRuntimeMissing when the
    // system has no runtime at all).
    std::expected<std::string, std::string> runtime_version() const;

    // Starts creating the environment; `completed` is called on this thread's message loop.
    // An error here means it will not be called.
    std::expected<void, std::string> create_environment(const std::filesystem::path& user_data_folder,
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) const;

private:
    using VersionFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
    using CreateFunction = HRESULT(STDAPICALLTYPE*)(
        PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
    struct LibraryFree {
        void operator()(HMODULE module) const noexcept { FreeLibrary(module); }
    };

    std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFree> m_module;
    VersionFunction m_version = nullptr;
    CreateFunction m_create = nullptr;
};

// The folder that holds the running program.
std::expected<std::filesystem::path, std::string> program_folder();

} // namespace nimbradock::shell::win32

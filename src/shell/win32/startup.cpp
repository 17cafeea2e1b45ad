#include "shell/win32/startup.h"

#include <cstdio>
#include <functional>

// clang-format off
#include "os/win32/windows_api.h"
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "app/version.h"
#include "os/io/open_url.h"
#include "os/io/system_error_text.h"
#include "shell/win32/com_callback.h"
#include "shell/win32/webview2_loader.h"

namespace nimbradock::shell::win32 {
namespace {

constexpr SIZE_T kStartupStack = 8u << 20;
constexpr const char* kStartupThreadFailure = "unable to create thread with 8MiB stack";
// The installer uses the same words (packaging/windows/webview2_runtime.nsh).
constexpr const char* kRuntimeNeeded
    = "NimbraDock needs the Microsoft Edge WebView2 Runtime, which Microsoft gives for free.";
constexpr const char* kRuntimePage = "https://developer.microsoft.com/microsoft-edge/webview2/";
constexpr UINT kFailureBox = MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND;

std::expected<std::filesystem::path, std::string> local_app_data()
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path);
    std::filesystem::path folder = SUCCEEDED(result) && path ? std::filesystem::path(path) : std::filesystem::path();
    CoTaskMemFree(path);
    if (folder.empty())
        return std::unexpected("the local application data folder is unknown: " + hresult_text(result));
    return folder;
}

std::expected<ShellConfig, std::string> make_config()
{
    auto program = program_folder();
    if (!program)
        return std::unexpected(program.error());
    auto data = local_app_data();
    if (!data)
        return std::unexpected(data.error());
    return ShellConfig { .program_folder = *program, .user_data_folder = *data / kApplicationId / "WebView2" };
}

// The user is left with a program that does not start: the failure says where the runtime comes from.
void report_missing_runtime()
{
    const std::string text = std::string("cannot start: ") + kRuntimeMissing + ".\n" + kRuntimeNeeded;
    std::fprintf(stderr, "nimbradock: %s\nMicrosoft's WebView2 page: %s\n", text.c_str(), kRuntimePage);
    std::fflush(stderr);
    const std::wstring box = wide_of("NimbraDock " + text + "\n\nOpen Microsoft's WebView2 page to download it?");
    if (MessageBoxW(nullptr, box.c_str(), L"NimbraDock", MB_YESNO | kFailureBox) != IDYES)
        return;
    if (auto opened = os::io::open_url(kRuntimePage); !opened) {
        std::fprintf(stderr, "nimbradock: cannot open %s: %s\n", kRuntimePage, opened.error().c_str());
        std::fflush(stderr);
    }
}

DWORD WINAPI run_job(LPVOID job) noexcept
{
    try {
        (*static_cast<std::function<void()>*>(job))();
    } catch (...) {
        return 1;
    }
    return 0;
}

} // namespace

std::expected<ShellConfig, std::string> build_shell_config()
{
    std::expected<ShellConfig, std::string> config = std::unexpected(std::string("the configuration was not built"));
    std::function<void()> job = [&config] { config = make_config(); };
    HANDLE thread = CreateThread(nullptr, kStartupStack, run_job, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread)
        return std::unexpected(std::string(kStartupThreadFailure));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return config;
}

void report_startup_failure(const std::string& reason)
{
    if (reason == kRuntimeMissing) {
        report_missing_runtime();
        return;
    }
    std::fprintf(stderr, "nimbradock: cannot start: %s\n", reason.c_str());
    std::fflush(stderr);
    const std::wstring text = wide_of("NimbraDock cannot start: " + reason);
    MessageBoxW(nullptr, text.c_str(), L"NimbraDock", MB_OK | kFailureBox);
}

} // namespace nimbradock::shell::win32

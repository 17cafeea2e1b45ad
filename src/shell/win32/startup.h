#pragma once
// What the Windows shell settles before the dock window exists: where the program and its
// webview's data live, on the short-lived start-up thread with its 8 MiB stack; and how a failure
// of the start-up reaches the user.

#include <expected>
#include <filesystem>
#include <string>

namespace nimbradock::shell::win32 {

struct ShellConfig {
    std::filesystem::path program_folder; // WebView2Loader.dll lies here
    // The webview's profile (the page's local storage): under the user's local application data,
    // so it persists across restarts and stays on this machine.
    std::filesystem::path user_data_folder;
};

// Builds the configuration on a thread with an 8 MiB stack and joins it. The error is
// "unable to create thread with 8MiB stack", or what the configuration could not find.
std::expected<ShellConfig, std::string> build_shell_config();

// Start-up stops: the reason in a message box and on standard error. A missing WebView2 runtime
// (kRuntimeMissing) also says it is free from Microsoft, gives Microsoft's page on standard error
// and offers to open that page from the box.
void report_startup_failure(const std::string& reason);

} // namespace nimbradock::shell::win32

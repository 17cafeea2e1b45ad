#pragma once
// A window that is never shown and exists only to receive messages: the tray's and the hot
// keys' own, so neither depends on the dock window. Destroyed with its owner.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "os/win32/windows_api.h"

namespace nimbradock::shell::win32 {

enum class WindowKind {
    // HWND_MESSAGE as parent: no Z order, not enumerated, no broadcasts.
    MessageOnly,
    // A top-level popup that is never shown: unlike a message-only window it receives
    // broadcasts, such as the taskbar-created message after Explorer restarts.
    HiddenTopLevel,
};

class HiddenWindow {
public:
    // Answers a message, or nothing to leave it to the default handling. Called on the thread
    // that created the window; exceptions do not leave it.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wparam, LPARAM lparam)>;

    static std::expected<std::unique_ptr<HiddenWindow>, std::string> create(WindowKind kind, Handler handler);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    HWND handle() const { return m_window; }

private:
    explicit HiddenWindow(Handler handler);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    HWND m_window = nullptr;
    Handler m_handler;
};

// The system's text for the calling thread's last error.
std::string last_error_text();

} // namespace nimbradock::shell::win32

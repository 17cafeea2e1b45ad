#pragma once
// The new-window policy on Windows: a page's request for a new window (the identity provider's
// sign-in popup) becomes a popup window of ours labelled "oauth-popup-N", titled "Google" until
// its document has a title, 500 x 640 logical pixels unless the request asked for a size. Its
// webview shares the opener's environment, so the opener's script can talk to it; it has no
// command channel (web messages are off and no handler listens). Requests for anything but an
// https address are denied, and so is a request whose window cannot be made: the page's
// window.open then returns null and nothing else happens. Popups of popups follow the same policy.

#include <map>
#include <memory>
#include <string>

#include "shell/popup_policy.h"
#include "shell/win32/com_callback.h"

namespace nimbradock::shell::win32 {

class PopupWindows {
public:
    PopupWindows();
    ~PopupWindows();
    PopupWindows(const PopupWindows&) = delete;
    PopupWindows& operator=(const PopupWindows&) = delete;

    // The environment the popups' webviews are made in (the opener's).
    void set_environment(ICoreWebView2Environment* environment);
    // Watches `opener`, shown in `opener_window`, for new-window requests while it lives.
    void attach(ICoreWebView2* opener, HWND opener_window);
    // Main thread: every popup goes (the way out).
    void close_all();

private:
    struct Popup;
    HRESULT on_new_window(HWND opener_window, ICoreWebView2NewWindowRequestedEventArgs* args);
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    PopupCounter m_counter;
    ComPtr<ICoreWebView2Environment> m_environment;
    std::map<HWND, std::unique_ptr<Popup>> m_popups;
};

} // namespace nimbradock::shell::win32

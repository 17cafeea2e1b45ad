#pragma once
// The dock window's WebView2: created on the dock window once the environment exists, it shows
// the page from the assets built into the program, carries the command channel and hands the
// page's new-window requests to the popup policy.
//
// Who may use the channel. WebView2 names the sender of every message, so no key is needed as in
// the GTK shell:
// - the handler is registered on the dock view only: a popup is a webview of its own without it
//   (and with web messages turned off), and messages from frames are raised on the frame, never
//   on the view, so only the dock view's top document reaches it;
// - the message's own source address must be a document of the page origin;
// - the view's committed page must be ours and no load may be pending: trust is taken when a load
//   commits (ContentLoading) and dropped when one starts (NavigationStarting); the same state
//   decides whether replies and events are posted at all;
// - the main frame navigates only within the page origin (navigation_policy.h): a web address the
//   user follows goes to the system browser, anything else is refused.
// Anything refused (also a message over kMaxBridgeMessageBytes) is dropped with one line on
// standard error. A command past kMaxCommandsInFlight is answered with kBusyError instead of run.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "channel/dispatcher.h"
#include "channel/event_emitter.h"
#include "shell/bridge_message.h"
#include "shell/commands_in_flight.h"
#include "shell/navigation_policy.h"
#include "shell/shell_commands.h"
#include "shell/win32/com_callback.h"
#include "shell/win32/main_thread_queue.h"
#include "shell/win32/popup_windows.h"
#include "shell/win32/webview2_loader.h"

namespace nimbradock::shell::win32 {

class DockWebView : public std::enable_shared_from_this<DockWebView> {
public:
    struct Start {
        HWND window;
        const WebView2Loader* loader;
        std::filesystem::path user_data_folder;
        std::string page; // address of the first page
    };
    using Failed = std::function<void(const std::string&)>;

    DockWebView(MainThreadQueue& queue, PopupWindows& popups);
    ~DockWebView();
    DockWebView(const DockWebView&) = delete;
    DockWebView& operator=(const DockWebView&) = delete;

    // Main thread, once the dispatcher exists (it outlives close()).
    void connect(Dispatcher& dispatcher);
    // Main thread: starts creating the environment and the view; the page then loads. `failed`
    // is called on the main thread, at most once, when the view cannot be made.
    void start(const Start& start, Failed failed);

    void fit(HWND window);
    void focus();
    // Main thread: the view goes; nothing is posted to the page after this.
    void close();

    // Any thread: runs `script` in the dock page on the main thread, if the page is trusted then.
    void post_script(std::string script);

private:
    void environment_ready(HRESULT result, ICoreWebView2Environment* environment, HWND window, const std::string& page);
    void controller_ready(HRESULT result, ICoreWebView2Controller* controller, HWND window, const std::string& page);
    std::expected<void, std::string> set_up_view(const std::string& page);
    std::expected<void, std::string> add_handlers();
    void fail(const std::string& reason);

    // dock_page_channel.cpp
    HRESULT on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args);
    HRESULT on_content_loading();
    HRESULT on_navigation_completed();
    HRESULT on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args);
    void refuse(std::string_view source, std::string_view reason);
    void send_reply(const Json& id, const CommandResult& result);
    void run_script(const std::string& script);

    // page_resources.cpp
    HRESULT on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args);

    MainThreadQueue& m_queue;
    PopupWindows& m_popups;
    Dispatcher* m_dispatcher = nullptr;
    Failed m_failed;
    HWND m_window = nullptr;
    PageTrust m_page; // main thread
    CommandsInFlight m_in_flight { kMaxCommandsInFlight };

    ComPtr<ICoreWebView2Environment> m_environment;
    ComPtr<ICoreWebView2Controller> m_controller;
    ComPtr<ICoreWebView2> m_view;
};

// Pushes native events to the dock page as window.__nimbradock.emit(event, payload).
class DockPageEmitter final : public EventEmitter {
public:
    explicit DockPageEmitter(std::shared_ptr<DockWebView> page)
        : m_page(std::move(page))
    {
    }
    void emit(std::string_view event, const nlohmann::ordered_json& payload) override;

private:
    std::shared_ptr<DockWebView> m_page;
};

} // namespace nimbradock::shell::win32

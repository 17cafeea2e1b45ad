#include "shell/win32/dock_webview.h"

#include <cstdio>

#include "shell/page_origin.h"

namespace nimbradock::shell::win32 {
namespace {

// Main world of the top document at the page origin: the view posts through
// window.webkit.messageHandlers.nimbradock, as on every shell; here that object hands the text
// to WebView2's own channel. The native side checks the sender itself and does not rely on this.
std::wstring bridge_script()
{
    const std::string script = R"js((() => {
  'use strict';
  if (window !== window.top || location.origin !== ')js"
        + std::string(kPageOrigin) + R"js(' || window.webkit !== undefined) return;
  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  const post = (message) => webview.postMessage(String(message));
  const handlers = Object.freeze({ nimbradock: Object.freeze({ postMessage: post }) });
  Object.defineProperty(window, 'webkit', { value: Object.freeze({ messageHandlers: handlers }) });
})();)js";
    return wide_of(script);
}

std::expected<void, std::string> checked(HRESULT result, const char* what)
{
    if (FAILED(result))
        return std::unexpected(std::string(what) + ": " + hresult_text(result));
    return {};
}

} // namespace

DockWebView::DockWebView(MainThreadQueue& queue, PopupWindows& popups)
    : m_queue(queue)
    , m_popups(popups)
{
}

DockWebView::~DockWebView()
{
    close();
}

void DockWebView::connect(Dispatcher& dispatcher)
{
    m_dispatcher = &dispatcher;
}

void DockWebView::start(const Start& start, Failed failed)
{
    m_failed = std::move(failed);
    m_window = start.window;
    auto completed = EnvironmentCompleted::make([weak = weak_from_this(), window = start.window, page = start.page](
                                                    HRESULT result, ICoreWebView2Environment* environment) {
        if (auto self = weak.lock())
            self->environment_ready(result, environment, window, page);
        return S_OK;
    });
    if (auto created = start.loader->create_environment(start.user_data_folder, completed.get()); !created)
        fail(created.error());
}

void DockWebView::environment_ready(
    HRESULT result, ICoreWebView2Environment* environment, HWND window, const std::string& page)
{
    if (FAILED(result) || !environment) {
        fail("the WebView2 environment cannot be created: " + hresult_text(FAILED(result) ? result : E_POINTER));
        return;
    }
    if (!IsWindow(window))
        return; // the dock window went meanwhile: the way out is already under way
    environment->AddRef();
    *m_environment.put() = environment;
    m_popups.set_environment(environment);
    auto completed = ControllerCompleted::make(
        [weak = weak_from_this(), window, page](HRESULT created, ICoreWebView2Controller* controller) {
            if (auto self = weak.lock())
                self->controller_ready(created, controller, window, page);
            return S_OK;
        });
    if (const HRESULT started = m_environment->CreateCoreWebView2Controller(window, completed.get()); FAILED(started))
        fail("the dock window's webview cannot be created: " + hresult_text(started));
}

void DockWebView::controller_ready(
    HRESULT result, ICoreWebView2Controller* controller, HWND window, const std::string& page)
{
    if (FAILED(result) || !controller) {
        fail("the dock window's webview cannot be created: " + hresult_text(FAILED(result) ? result : E_POINTER));
        return;
    }
    controller->AddRef();
    *m_controller.put() = controller;
    if (!IsWindow(window)) {
        close();
        return;
    }
    if (auto ready = set_up_view(page); !ready) {
        fail(ready.error());
        return;
    }
    fit(window);
}

std::expected<void, std::string> DockWebView::set_up_view(const std::string& page)
{
    if (auto got = checked(m_controller->get_CoreWebView2(m_view.put()), "the webview is missing"); !got)
        return got;
    // A transparent body shows the window behind it: the page paints its own surfaces.
    if (auto controller2 = m_controller.query<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
        const COREWEBVIEW2_COLOR clear { 0, 0, 0, 0 };
        controller2->put_DefaultBackgroundColor(clear);
    }
    ComPtr<ICoreWebView2Settings> settings;
    if (auto got = checked(m_view->get_Settings(settings.put()), "the webview's settings cannot be read"); !got)
        return got;
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_AreHostObjectsAllowed(FALSE);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    if (auto added = add_handlers(); !added)
        return added;
    const std::wstring filter = wide_of(page_url("*"));
    if (auto added
        = checked(m_view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
            "the page assets cannot be served");
        !added)
        return added;
    const std::wstring script = bridge_script();
    if (auto added = checked(m_view->AddScriptToExecuteOnDocumentCreated(script.c_str(), nullptr),
            "the page's bridge cannot be installed");
        !added)
        return added;
    m_popups.attach(m_view.get(), m_window);
    const std::wstring address = wide_of(page);
    return checked(m_view->Navigate(address.c_str()), "the page cannot be loaded");
}

std::expected<void, std::string> DockWebView::add_handlers()
{
    auto weak = weak_from_this();
    EventRegistrationToken token {};
    const HRESULT results[] = {
        m_view->add_NavigationStarting(
            NavigationStarting::make([weak](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                auto self = weak.lock();
                return self ? self->on_navigation_starting(args) : S_OK;
            }).get(),
            &token),
        m_view->add_ContentLoading(ContentLoading::make([weak](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
            auto self = weak.lock();
            return self ? self->on_content_loading() : S_OK;
        }).get(),
            &token),
        m_view->add_NavigationCompleted(
            NavigationCompleted::make([weak](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
                auto self = weak.lock();
                return self ? self->on_navigation_completed() : S_OK;
            }).get(),
            &token),
        m_view->add_WebMessageReceived(
            WebMessageReceived::make([weak](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                auto self = weak.lock();
                return self ? self->on_web_message(args) : S_OK;
            }).get(),
            &token),
        m_view->add_WebResourceRequested(
            WebResourceRequested::make([weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                auto self = weak.lock();
                return self ? self->on_web_resource_requested(args) : S_OK;
            }).get(),
            &token),
    };
    for (const HRESULT result : results) {
        if (FAILED(result))
            return std::unexpected("the webview's events cannot be watched: " + hresult_text(result));
    }
    return {};
}

void DockWebView::fail(const std::string& reason)
{
    close();
    if (auto failed = std::exchange(m_failed, nullptr))
        failed(reason);
}

void DockWebView::fit(HWND window)
{
    if (!m_controller)
        return;
    RECT client {};
    if (GetClientRect(window, &client))
        m_controller->put_Bounds(client);
}

void DockWebView::focus()
{
    if (m_controller)
        m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void DockWebView::close()
{
    m_page.load_started(); // nothing reaches a page from now on
    m_view.reset();
    // Close releases the browser processes' hold on the window; the event handlers go with the view.
    if (m_controller)
        m_controller->Close();
    m_controller.reset();
    m_environment.reset();
}

void DockWebView::post_script(std::string script)
{
    m_queue.post([weak = weak_from_this(), script = std::move(script)] {
        if (auto self = weak.lock())
            self->run_script(script);
    });
}

void DockWebView::run_script(const std::string& script)
{
    if (!m_view || !m_page.trusted())
        return;
    const std::wstring wide = wide_of(script);
    if (const HRESULT result = m_view->ExecuteScript(wide.c_str(), nullptr); FAILED(result))
        std::fprintf(stderr, "nimbradock: a script for the page failed: %s\n", hresult_text(result).c_str());
}

void DockPageEmitter::emit(std::string_view event, const nlohmann::ordered_json& payload)
{
    m_page->post_script(event_script(event, payload));
}

} // namespace nimbradock::shell::win32

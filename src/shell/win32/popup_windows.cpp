#include "shell/win32/popup_windows.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "shell/web_address.h"
#include "shell/win32/dock_host_window.h"

namespace nimbradock::shell::win32 {
namespace {

// IDC_ARROW, which this build's headers declare as a narrow text.
constexpr WORD kArrowCursor = 32512;
constexpr const wchar_t* kClassName = L"NimbraDockPopup";

struct Request {
    ComPtr<ICoreWebView2NewWindowRequestedEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;

    // The page's window.open gets null; nothing else happens.
    void deny() const
    {
        args->put_Handled(TRUE);
        deferral->Complete();
    }
};

// The popup's outer rectangle in physical pixels: the requested or default inner size at the
// opener's scale and the requested position, clamped to the work area of the monitor it lands on
// (centred in it when no position was asked for).
RECT popup_rect(ICoreWebView2NewWindowRequestedEventArgs* args, HWND opener_window)
{
    const UINT dpi = opener_window ? GetDpiForWindow(opener_window) : GetDpiForSystem();
    // The request's numbers are the page's: cut to a sane range before any arithmetic.
    const auto coordinate = [](UINT32 value) { return static_cast<int>(std::min<UINT32>(value, 0x7fff)); };
    PopupPlacement placement;
    ComPtr<ICoreWebView2WindowFeatures> features;
    if (SUCCEEDED(args->get_WindowFeatures(features.put())) && features) {
        BOOL has_size = FALSE;
        BOOL has_position = FALSE;
        UINT32 value = 0;
        if (SUCCEEDED(features->get_HasSize(&has_size)) && has_size) {
            if (SUCCEEDED(features->get_Width(&value)) && value > 0)
                placement.width = coordinate(value);
            if (SUCCEEDED(features->get_Height(&value)) && value > 0)
                placement.height = coordinate(value);
        }
        UINT32 left = 0;
        UINT32 top = 0;
        if (SUCCEEDED(features->get_HasPosition(&has_position)) && has_position && SUCCEEDED(features->get_Left(&left))
            && SUCCEEDED(features->get_Top(&top)))
            placement.position = WindowRect { .x = coordinate(left), .y = coordinate(top) };
    }
    RECT rect { 0, 0, MulDiv(placement.width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
        MulDiv(placement.height, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI) };
    AdjustWindowRectExForDpi(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
    placement.width = rect.right - rect.left;
    placement.height = rect.bottom - rect.top;
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    HMONITOR on = placement.position
        ? MonitorFromPoint(POINT { placement.position->x, placement.position->y }, MONITOR_DEFAULTTONEAREST)
        : MonitorFromWindow(opener_window, MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfoW(on, &monitor)) {
        const auto [x, y] = placement.position ? std::pair { placement.position->x, placement.position->y }
                                               : std::pair { CW_USEDEFAULT, CW_USEDEFAULT };
        return RECT { x, y, placement.width, placement.height };
    }
    const RECT& work = monitor.rcWork;
    const WindowRect work_area {
        .x = work.left, .y = work.top, .width = work.right - work.left, .height = work.bottom - work.top
    };
    if (!placement.position)
        placement.position = WindowRect { .x = work_area.x + (work_area.width - placement.width) / 2,
            .y = work_area.y + (work_area.height - placement.height) / 2 };
    placement = clamp_to_work_area(placement, work_area);
    return RECT { placement.position->x, placement.position->y, placement.width,
        placement.height }; // right and bottom hold the size here
}

} // namespace

struct PopupWindows::Popup {
    PopupWindows* owner = nullptr;
    HWND window = nullptr;
    std::string label;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> view;

    void fit() const
    {
        RECT client {};
        if (controller && GetClientRect(window, &client))
            controller->put_Bounds(client);
    }
    void close()
    {
        view.reset();
        if (controller)
            controller->Close();
        controller.reset();
    }
};

PopupWindows::PopupWindows() = default;

PopupWindows::~PopupWindows()
{
    close_all();
}

void PopupWindows::set_environment(ICoreWebView2Environment* environment)
{
    m_environment.reset();
    if (environment) {
        environment->AddRef();
        *m_environment.put() = environment;
    }
}

void PopupWindows::attach(ICoreWebView2* opener, HWND opener_window)
{
    EventRegistrationToken token {};
    const HRESULT result = opener->add_NewWindowRequested(
        NewWindowRequested::make([this, opener_window](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            return on_new_window(opener_window, args);
        }).get(),
        &token);
    if (FAILED(result))
        std::fprintf(stderr, "nimbradock: popups cannot be offered: %s\n", hresult_text(result).c_str());
}

void PopupWindows::close_all()
{
    auto popups = std::move(m_popups);
    for (auto& [window, popup] : popups) {
        popup->close();
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    m_environment.reset();
}

HRESULT PopupWindows::on_new_window(HWND opener_window, ICoreWebView2NewWindowRequestedEventArgs* args)
{
    CoTaskText uri;
    const std::string address = SUCCEEDED(args->get_Uri(uri.put())) ? uri.utf8() : std::string();
    if (!popup_address_allowed(address)) {
        // Denied like a popup that cannot be created: the page's window.open answers null.
        std::fprintf(stderr, "nimbradock: refused a popup for %s: popups are for https addresses only\n",
            address_for_log(address).c_str());
        args->put_Handled(TRUE);
        return S_OK;
    }
    if (!m_environment) {
        args->put_Handled(TRUE);
        return S_OK;
    }
    auto request = std::make_shared<Request>();
    args->AddRef();
    *request->args.put() = args;
    if (FAILED(args->GetDeferral(request->deferral.put()))) {
        args->put_Handled(TRUE);
        return S_OK;
    }

    WNDCLASSEXW window_class {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor));
    window_class.hIcon = app_icon(SM_CXICON, SM_CYICON);
    window_class.hIconSm = app_icon(SM_CXSMICON, SM_CYSMICON);
    window_class.lpszClassName = kClassName;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        request->deny();
        return S_OK;
    }
    const RECT place = popup_rect(args, opener_window);
    const std::wstring title = wide_of(kPopupTitle);
    HWND window = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, place.left, place.top, place.right,
        place.bottom, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        request->deny();
        return S_OK;
    }
    auto popup = std::make_unique<Popup>();
    popup->owner = this;
    popup->window = window;
    popup->label = m_counter.next_label();
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(popup.get()));
    m_popups.emplace(window, std::move(popup));

    auto completed = ControllerCompleted::make([this, window, request](
                                                   HRESULT result, ICoreWebView2Controller* controller) {
        auto found = m_popups.find(window);
        if (found == m_popups.end()) {
            request->deny();
            return S_OK;
        }
        Popup& opened = *found->second;
        if (FAILED(result) || !controller) {
            request->deny();
            DestroyWindow(window);
            return S_OK;
        }
        controller->AddRef();
        *opened.controller.put() = controller;
        if (FAILED(controller->get_CoreWebView2(opened.view.put())) || !opened.view) {
            request->deny();
            DestroyWindow(window);
            return S_OK;
        }
        ComPtr<ICoreWebView2Settings> settings;
        if (SUCCEEDED(opened.view->get_Settings(settings.put()))) {
            settings->put_IsWebMessageEnabled(FALSE);
            settings->put_AreHostObjectsAllowed(FALSE);
        }
        EventRegistrationToken token {};
        opened.view->add_DocumentTitleChanged(DocumentTitleChanged::make([window](ICoreWebView2* sender, IUnknown*) {
            CoTaskText document_title;
            // An empty title (the blank page before the request loads) keeps the current one.
            if (SUCCEEDED(sender->get_DocumentTitle(document_title.put())) && document_title.get()
                && *document_title.get())
                SetWindowTextW(window, document_title.get());
            return S_OK;
        }).get(),
            &token);
        opened.view->add_WindowCloseRequested(WindowCloseRequested::make([window](ICoreWebView2*, IUnknown*) {
            PostMessageW(window, WM_CLOSE, 0, 0);
            return S_OK;
        }).get(),
            &token);
        attach(opened.view.get(), window);
        opened.fit();
        request->args->put_NewWindow(opened.view.get());
        request->args->put_Handled(TRUE);
        request->deferral->Complete();
        ShowWindow(window, SW_SHOWNORMAL);
        return S_OK;
    });
    if (FAILED(m_environment->CreateCoreWebView2Controller(window, completed.get()))) {
        request->deny();
        DestroyWindow(window);
    }
    return S_OK;
}

LRESULT CALLBACK PopupWindows::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    auto* popup = reinterpret_cast<Popup*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!popup)
        return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
    case WM_SIZE:
        popup->fit();
        return 0;
    case WM_NCDESTROY: {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        popup->close();
        PopupWindows* owner = popup->owner;
        owner->m_popups.erase(window); // deletes `popup`
        return DefWindowProcW(window, message, wparam, lparam);
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

} // namespace nimbradock::shell::win32

#pragma once
// The few COM objects the shell hands to WebView2: completion and event handlers. Each is a class
// of ours that implements IUnknown and one handler interface and forwards Invoke to a function.
// WebView2 keeps a reference for as long as it may call; the last Release deletes the object.
// Nothing thrown by the function crosses into the webview: it becomes E_FAIL, and handlers must
// not rely on that, so they catch what they can themselves.

#include <atomic>
#include <functional>
#include <string>

#include "shell/win32/webview2_api.h"

namespace nimbradock::shell::win32 {

using os::win32::ComPtr;

// COM interfaces have no virtual destructor by design: an object is destroyed by its own Release,
// never through the interface, which is what the warning guards against.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template<typename Interface, const IID& kInterfaceId, typename... Params> class ComCallback final : public Interface {
public:
    using Function = std::function<HRESULT(Params...)>;

    // The handler with one reference, held by the returned owner.
    static ComPtr<Interface> make(Function function)
    {
        ComPtr<Interface> owner;
        *owner.put() = new ComCallback(std::move(function));
        return owner;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kInterfaceId)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Params... params) override
    {
        try {
            return m_function(params...);
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    explicit ComCallback(Function function)
        : m_function(std::move(function))
    {
    }
    ~ComCallback() = default;

    std::atomic<ULONG> m_references { 1 };
    Function m_function;
};
#pragma GCC diagnostic pop

using EnvironmentCompleted = ComCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
    IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerCompleted = ComCallback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
    IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using WebMessageReceived = ComCallback<ICoreWebView2WebMessageReceivedEventHandler,
    IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>;
using WebResourceRequested = ComCallback<ICoreWebView2WebResourceRequestedEventHandler,
    IID_ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;
using NavigationStarting = ComCallback<ICoreWebView2NavigationStartingEventHandler,
    IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using ContentLoading = ComCallback<ICoreWebView2ContentLoadingEventHandler, IID_ICoreWebView2ContentLoadingEventHandler,
    ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;
using NavigationCompleted = ComCallback<ICoreWebView2NavigationCompletedEventHandler,
    IID_ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;
using NewWindowRequested = ComCallback<ICoreWebView2NewWindowRequestedEventHandler,
    IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using DocumentTitleChanged = ComCallback<ICoreWebView2DocumentTitleChangedEventHandler,
    IID_ICoreWebView2DocumentTitleChangedEventHandler, ICoreWebView2*, IUnknown*>;
using WindowCloseRequested = ComCallback<ICoreWebView2WindowCloseRequestedEventHandler,
    IID_ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*>;
using ScriptAdded = ComCallback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
    IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;

// A text WebView2 hands out: allocated with CoTaskMemAlloc, freed here on every path.
class CoTaskText {
public:
    CoTaskText() = default;
    ~CoTaskText() { CoTaskMemFree(m_text); }
    CoTaskText(const CoTaskText&) = delete;
    CoTaskText& operator=(const CoTaskText&) = delete;

    LPWSTR* put()
    {
        CoTaskMemFree(m_text);
        m_text = nullptr;
        return &m_text;
    }
    const wchar_t* get() const { return m_text; }
    // UTF-8; "" when there is no text.
    std::string utf8() const;

private:
    LPWSTR m_text = nullptr;
};

std::string utf8_of(const wchar_t* text);
std::wstring wide_of(std::string_view utf8);

// "0x80070002: The system cannot find the file specified." for logs and the start-up message.
std::string hresult_text(HRESULT result);

} // namespace nimbradock::shell::win32

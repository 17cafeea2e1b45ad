// The page assets built into the program, served to the dock view for the page origin: every
// request for that origin is answered here and never reaches the network.

#include <shlwapi.h>

#include "shell/page_assets.h"
#include "shell/page_origin.h"
#include "shell/win32/dock_webview.h"

namespace nimbradock::shell::win32 {
namespace {

constexpr std::string_view kNotFound = "not found\n";
constexpr std::string_view kTextMime = "text/plain; charset=utf-8";

const embed::EmbeddedFile* find_asset(const std::string& uri)
{
    auto address = parse_scheme_address(uri);
    if (!address || address->host != kPageHost)
        return nullptr;
    auto path = asset_path_for(address->path);
    return path ? find_page_asset(*path) : nullptr;
}

} // namespace

HRESULT DockWebView::on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args)
{
    if (!m_environment)
        return S_OK;
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoTaskText uri;
    if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(uri.put())))
        return S_OK;
    const embed::EmbeddedFile* asset = find_asset(uri.utf8());
    const std::string_view body = asset ? asset->text() : kNotFound;
    const std::string_view mime = asset ? asset->mime : kTextMime;
    // The stream holds its own copy of the bytes.
    ComPtr<IStream> stream;
    *stream.put() = SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size()));
    if (!stream)
        return S_OK; // no response: the request fails, which is what a page would see anyway
    const std::wstring headers = L"Content-Type: " + wide_of(mime) + L"\r\nCache-Control: no-store";
    ComPtr<ICoreWebView2WebResourceResponse> response;
    const HRESULT created = m_environment->CreateWebResourceResponse(
        stream.get(), asset ? 200 : 404, asset ? L"OK" : L"Not Found", headers.c_str(), response.put());
    if (SUCCEEDED(created))
        args->put_Response(response.get());
    return S_OK;
}

} // namespace nimbradock::shell::win32

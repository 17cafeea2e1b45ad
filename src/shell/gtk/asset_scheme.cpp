#include "shell/gtk/asset_scheme.h"

#include "shell/gtk/gobject_ptr.h"
#include "shell/page_assets.h"
#include "shell/page_origin.h"

namespace nimbradock::shell::gtk {
namespace {

constexpr std::string_view kNotFound = "not found\n";

std::optional<ServedFile> find_file(const std::string& uri, const ExtraHost& extra_host)
{
    auto address = parse_scheme_address(uri);
    if (!address)
        return std::nullopt;
    if (address->host != kPageHost)
        return extra_host ? extra_host(address->host, address->path) : std::nullopt;
    auto path = asset_path_for(address->path);
    if (!path)
        return std::nullopt;
    const embed::EmbeddedFile* asset = find_page_asset(*path);
    if (!asset)
        return std::nullopt;
    return ServedFile { .mime = asset->mime, .body = asset->text() };
}

void respond(WebKitURISchemeRequest* request, guint status, std::string_view mime, std::string_view body)
{
    // The bodies are static, so the stream reads them in place.
    auto stream = adopt(g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr));
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    const std::string content_type(mime);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void handle_request(WebKitURISchemeRequest* request, gpointer data) noexcept
{
    const auto* extra_host = static_cast<const ExtraHost*>(data);
    try {
        const gchar* uri = webkit_uri_scheme_request_get_uri(request);
        if (auto file = find_file(uri ? uri : "", *extra_host))
            respond(request, 200, file->mime, file->body);
        else
            respond(request, 404, "text/plain; charset=utf-8", kNotFound);
    } catch (...) {
        respond(request, 500, "text/plain; charset=utf-8", "error\n");
    }
}

void free_extra_host(gpointer data) noexcept
{
    delete static_cast<ExtraHost*>(data);
}

} // namespace

void register_page_scheme(WebKitWebContext* context, ExtraHost extra_host)
{
    const std::string scheme(kPageScheme);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), handle_request, new ExtraHost(std::move(extra_host)), free_extra_host);
    // A secure context, like https: the page's storage and crypto need it.
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), scheme.c_str());
}

} // namespace nimbradock::shell::gtk

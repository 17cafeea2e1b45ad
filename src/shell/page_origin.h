#pragma once
// Where the dock's page comes from: the assets built into the program, served under the
// nimbradock: scheme at one fixed origin. Only a page at that origin may send commands.

#include <optional>
#include <string>
#include <string_view>

namespace nimbradock::shell {

inline constexpr std::string_view kPageScheme = "nimbradock";
inline constexpr std::string_view kPageHost = "app";
inline constexpr std::string_view kPageOrigin = "nimbradock://app";

// The address of a page asset, e.g. "nimbradock://app/index.html".
std::string page_url(std::string_view asset_path);

// True when `uri` is a document of the page origin: scheme and host exactly as above, no user
// info or port, followed by the end, a path, a query or a fragment.
bool is_page_origin(std::string_view uri);

// The host and path of a nimbradock: address, without query or fragment. Nothing for other
// schemes or addresses with user info or a port.
struct SchemeAddress {
    std::string host;
    std::string path;
};
std::optional<SchemeAddress> parse_scheme_address(std::string_view uri);

// The asset path a request path names: the leading slash dropped, "" read as "index.html",
// percent escapes decoded. Nothing for paths that cannot name an asset (bad escapes, NUL, "."
// or ".." segments, empty segments).
std::optional<std::string> asset_path_for(std::string_view request_path);

} // namespace nimbradock::shell

#pragma once
// Serves the page assets built into the program under nimbradock://app/. Unknown paths and hosts
// answer 404.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace nimbradock::shell::gtk {

struct ServedFile {
    std::string_view mime;
    std::string_view body; // static storage
};

// Pages of other hosts that a caller adds (the self-test's probe pages); nothing for unknown.
using ExtraHost = std::function<std::optional<ServedFile>(std::string_view host, std::string_view path)>;

void register_page_scheme(WebKitWebContext* context, ExtraHost extra_host = {});

} // namespace nimbradock::shell::gtk

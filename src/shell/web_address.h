#pragma once
// Addresses that leave the dock: what the system opener may be handed (web and mail addresses)
// and what a popup may show (the identity provider's https pages).

#include <expected>
#include <string>
#include <string_view>

namespace nimbradock::shell {

// The address to hand to the system's opener for `url`, or why it is not handed over. Only an
// "http:", "https:" or "mailto:" scheme (any case), "//" and a host after the web schemes, and
// no spaces or control characters. A mail address keeps its recipients and only its "subject"
// and "body" fields: the others ("attach", "cc", custom headers) would let a page have a mail
// program attach files or send copies the user did not ask for.
std::expected<std::string, std::string> openable_url(std::string_view url);

// `uri` as it may appear in a log line: without query and fragment, which can carry tokens
// (sign-in redirects), at most 200 bytes, "(no page)" when empty.
std::string address_for_log(std::string_view uri);

// True for an "https:" address (any case) with a host and no spaces or control characters.
bool is_https_address(std::string_view url);

} // namespace nimbradock::shell

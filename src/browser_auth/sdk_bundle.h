#pragma once
// The identity provider's web SDK (app and auth modules), built with the view and embedded in
// the program so that the sign-in page runs no code fetched at run time.

#include <string_view>

namespace nimbradock::browser_auth {

std::string_view embedded_sdk_script() noexcept;

} // namespace nimbradock::browser_auth

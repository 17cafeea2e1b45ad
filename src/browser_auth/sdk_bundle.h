#pragma once
// The identity provider's web SDK (app and auth modules), built with the view from
// ui/auth-bundle and embedded in the program. The page inlines it, so the SDK itself is not
// fetched; once a sign-in starts, the SDK loads the provider's own script from the provider.

#include "browser_auth/sign_in_page.h"

namespace nimbradock::browser_auth {

InlineScript embedded_sdk_script() noexcept;

} // namespace nimbradock::browser_auth

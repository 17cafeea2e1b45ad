#include "browser_auth/sdk_bundle.h"

#include "embed/identity_sdk.h"

namespace nimbradock::browser_auth {

InlineScript embedded_sdk_script() noexcept
{
    const auto files = embed::identity_sdk();
    if (files.empty())
        return {};
    return { files.front().text(), files.front().sha256 };
}

} // namespace nimbradock::browser_auth

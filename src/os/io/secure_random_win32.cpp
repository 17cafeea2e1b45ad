#include <climits>
#include <cstdio>

// <windows.h> first: the header after it needs its types.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include "os/io/secure_random.h"
#include "os/io/system_library.h"

namespace nimbradock::os::io {

std::expected<void, std::string> fill_secure_random(std::span<std::byte> buffer)
{
    if (buffer.size() > ULONG_MAX)
        return std::unexpected(std::string("random request too large"));
    // bcrypt.dll is no KnownDLL: loaded from the system folder, never through the search path.
    static const auto gen_random = system_function_as<decltype(BCryptGenRandom)>(L"bcrypt.dll", "BCryptGenRandom");
    if (!gen_random)
        return std::unexpected(std::string("BCryptGenRandom is not available from the system's bcrypt.dll"));
    const NTSTATUS status = gen_random(nullptr, reinterpret_cast<PUCHAR>(buffer.data()),
        static_cast<ULONG>(buffer.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
        char code[16] = {};
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
        return std::unexpected("BCryptGenRandom failed with status " + std::string(code));
    }
    return {};
}

} // namespace nimbradock::os::io

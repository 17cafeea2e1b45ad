#include <windows.h>
#include <bcrypt.h>

#include <climits>

#include "os/io/secure_random.h"
#include "os/io/system_error_text.h"

namespace nimbradock::os::io {

std::expected<void, std::string> fill_secure_random(std::span<std::byte> buffer) {
    if (buffer.size() > ULONG_MAX) return std::unexpected(std::string("random request too large"));
    const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(buffer.data()),
                                            static_cast<ULONG>(buffer.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) return std::unexpected("BCryptGenRandom failed: " + system_error_text(static_cast<int>(RtlNtStatusToDosError(status))));
    return {};
}

}  // namespace nimbradock::os::io

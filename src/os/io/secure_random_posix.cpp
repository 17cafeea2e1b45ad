#include <cerrno>

#include <sys/random.h>

#include "os/io/secure_random.h"
#include "os/io/system_error_text.h"

namespace nimbradock::os::io {

std::expected<void, std::string> fill_secure_random(std::span<std::byte> buffer)
{
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        // getrandom blocks only until the kernel's pool is first initialised, which is what we want.
        const ssize_t count = getrandom(buffer.data() + filled, buffer.size() - filled, 0);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(system_error_text(errno));
        }
        filled += static_cast<std::size_t>(count);
    }
    return {};
}

} // namespace nimbradock::os::io

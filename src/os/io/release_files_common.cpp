// Ownership of an open file's handle and reading a held file, the same for every backend; close(),
// reading and the rest are the backend's.
#include <utility>

#include "os/io/release_files.h"

namespace nimbradock::os::io {

OpenFile::OpenFile(OpenFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_handle(std::exchange(other.m_handle, -1))
{
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

OpenFile::~OpenFile()
{
    close();
}

void HeldFile::discard() noexcept
{
    m_file.close();
    std::error_code ignored;
    std::filesystem::remove(m_file.path(), ignored);
}

} // namespace nimbradock::os::io

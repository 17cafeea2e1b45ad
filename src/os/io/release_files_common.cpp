// Ownership of a new file's handle, the same for every backend; close() is the backend's.
#include <utility>

#include "os/io/release_files.h"

namespace nimbradock::os::io {

NewFile::NewFile(NewFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_handle(std::exchange(other.m_handle, -1))
{
}

NewFile& NewFile::operator=(NewFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

NewFile::~NewFile()
{
    close();
}

} // namespace nimbradock::os::io

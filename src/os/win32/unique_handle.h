#pragma once
// Ownership of a kernel object handle (process, token): closed with CloseHandle when the owner
// goes away, on every path.

#include <memory>
#include <type_traits>

#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};

// Holds nothing when the opening call failed (those calls return a null handle).
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

} // namespace nimbradock::os::win32

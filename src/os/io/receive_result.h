#pragma once
// The outcome of one receive on a stream, the same on every platform.

#include <cstddef>
#include <string>

namespace nimbradock::os::io {

struct ReceiveResult {
    // Closed is an orderly end of the peer's sending; TimedOut is the receive time-out running out.
    enum class Kind { Data, Closed, WouldBlock, TimedOut, Failed };
    Kind kind = Kind::Failed;
    std::size_t size = 0; // bytes written into the buffer when kind == Data
    std::string error; // the system's text when kind == Failed
};

} // namespace nimbradock::os::io

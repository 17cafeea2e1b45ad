#pragma once
// The real desktop of the platform the program runs on, when it has a backend.

#include <memory>

#include "os/desktop.h"

namespace nimbradock::os {

// Win32 on Windows (and under Wine); nullptr where no real backend exists yet.
std::unique_ptr<Desktop> make_native_desktop();

} // namespace nimbradock::os

#pragma once
// Starting the dock when the user signs in: a value under the current user's Run key on Windows,
// an XDG autostart entry elsewhere. The registration starts the running program by its own path
// with no arguments, exactly as when it is launched by hand.

#include <expected>
#include <memory>
#include <string>

namespace nimbradock::os {

class Autostart {
public:
    virtual ~Autostart() = default;
    // Whether a registration exists that starts this program. The system's error text when the
    // registration cannot be read.
    virtual std::expected<bool, std::string> is_registered() = 0;
    virtual std::expected<void, std::string> register_program() = 0;
    // Nothing to remove is no failure.
    virtual std::expected<void, std::string> unregister_program() = 0;
};

// The platform's own registration for the running program.
std::unique_ptr<Autostart> make_system_autostart();

} // namespace nimbradock::os

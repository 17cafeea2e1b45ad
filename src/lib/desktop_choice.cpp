#include "lib/desktop_choice.h"

#include "os/native_desktop.h"
#include "os/sim/sim_desktop.h"

namespace nimbradock {

std::expected<std::unique_ptr<os::Desktop>, std::string> open_desktop(const std::string& choice)
{
    if (choice.empty()) {
        auto native = os::make_native_desktop();
        if (!native)
            return std::unexpected(std::string("this platform has no real desktop backend yet; use --desktop sim:FILE"));
        return native;
    }
    constexpr std::string_view kSimPrefix = "sim:";
    if (!choice.starts_with(kSimPrefix))
        return std::unexpected("unknown desktop \"" + choice + "\" (expected sim:FILE)");
    auto world = os::sim::load_scenario_file(choice.substr(kSimPrefix.size()));
    if (!world)
        return std::unexpected(world.error());
    return std::make_unique<os::sim::SimDesktop>(std::move(*world));
}

}  // namespace nimbradock

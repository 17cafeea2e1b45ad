#include "app/desktop_choice.h"

#include "channel/command_table.h"
#include "os/native_desktop.h"
#include "os/sim/sim_desktop.h"

namespace nimbradock {

namespace {

bool needs_desktop(std::string_view command)
{
    const CommandEntry* entry = find_command(command);
    return entry == nullptr || entry->uses_desktop == UsesDesktop::Yes;
}

} // namespace

std::expected<std::unique_ptr<os::Desktop>, std::string> open_desktop(
    const std::string& choice, std::string_view command)
{
    if (choice.empty()) {
        auto native = os::make_native_desktop();
        if (!native && !command.empty() && !needs_desktop(command))
            return std::make_unique<os::sim::SimDesktop>(os::sim::SimWorld {});
        if (!native)
            return std::unexpected(
                std::string("this platform has no real desktop backend yet; use --desktop sim:FILE"));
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

} // namespace nimbradock

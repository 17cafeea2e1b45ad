#include "app/screen_tools.h"

#include <vector>

namespace nimbradock {
namespace {

constexpr std::uint16_t kLeftWindowsKey = 0x5B;
constexpr std::uint16_t kShiftKey = 0x10;
constexpr std::uint16_t kSKey = 0x53;
constexpr std::uint16_t kRKey = 0x52;

// Win and Shift held around `key`, released in the opposite order.
std::vector<os::KeyInput> combination(std::uint16_t key)
{
    using enum os::KeyDirection;
    return { { kLeftWindowsKey, Down }, { kShiftKey, Down }, { key, Down }, { key, Up }, { kShiftKey, Up },
        { kLeftWindowsKey, Up } };
}

bool send_combination(os::Input& input, std::uint16_t key)
{
    const std::vector<os::KeyInput> inputs = combination(key);
    return input.send_key_inputs(inputs) == inputs.size();
}

} // namespace

std::expected<void, std::string> start_screen_snip(os::Input& input)
{
    if (send_combination(input, kSKey))
        return {};
    return input.start_system_program(u"explorer.exe", u"ms-screenclip:");
}

std::expected<void, std::string> start_screen_record(os::Input& input)
{
    if (send_combination(input, kRKey))
        return {};
    return std::unexpected(std::string("Could not send the recording shortcut"));
}

} // namespace nimbradock

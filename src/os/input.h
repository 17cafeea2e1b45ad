#pragma once
// Input the dock reads and injects: the state of a key or button, key combinations (the
// system's screen-snip and screen-recording shortcuts) and the system programs that stand in
// when a combination is not taken.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace nimbradock::os {

enum class KeyDirection { Down, Up };

// One keyboard input by virtual-key code (scan code 0, time 0, no extra information).
struct KeyInput {
    std::uint16_t virtual_key = 0;
    KeyDirection direction = KeyDirection::Down;
    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

class Input {
public:
    virtual ~Input() = default;

    // GetAsyncKeyState: the key's state bits; the high bit (0x8000) is set while it is down.
    virtual std::uint16_t async_key_state(std::int32_t virtual_key) = 0;
    // SendInput with all of `inputs` in one call: how many the system inserted.
    virtual std::uint32_t send_key_inputs(const std::vector<KeyInput>& inputs) = 0;
    // CreateProcessW of the program `name` in the Windows folder (GetWindowsDirectoryW) with the
    // one `argument`, without waiting for it; its handles are closed at once. The system's error
    // text on failure.
    virtual std::expected<void, std::string> start_system_program(
        const std::u16string& name, const std::u16string& argument)
        = 0;
};

} // namespace nimbradock::os

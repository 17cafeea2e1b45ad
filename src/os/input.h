#pragma once
// Keyboard input the dock injects (the system's screen-snip and screen-recording combinations).

#include <cstdint>

namespace nimbradock::os {

enum class KeyDirection { Down, Up };

// One keyboard input by virtual-key code (scan code 0, time 0, no extra information).
struct KeyInput {
    std::uint16_t virtual_key = 0;
    KeyDirection direction = KeyDirection::Down;
    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

} // namespace nimbradock::os

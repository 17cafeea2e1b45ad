#pragma once
// The records discovery produces: the candidate of the app-window test, the description of an
// application window, and the WindowInfo record sent to the view.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "os/types.h"

namespace nimbradock::wm {

using os::ProcessId;
using os::WindowHandle;

struct ProcessIdentity {
    std::string process_name;
    std::optional<std::string> exe_path;
    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

struct WindowCandidate {
    std::string title;
    std::string class_name;
    std::string process_name;
    std::optional<std::string> exe_path;
    ProcessId process_id = 0;
    bool is_minimized = false;
    bool is_maximized = false;
};

struct WindowDescription {
    std::optional<WindowHandle> core_window;
    std::string title;
    std::string process_name;
    std::optional<std::string> exe_path;
    bool is_minimized = false;
    bool is_maximized = false;
    bool is_elevated = false;
};

struct WindowInfo {
    WindowHandle hwnd = os::kNoWindow;
    std::string title;
    std::string process_name;
    bool is_minimized = false;
    bool is_maximized = false;
    bool is_active = false;
    bool is_elevated = false;
    std::optional<std::string> icon_base64;
    std::optional<std::string> thumbnail_base64;
    std::optional<std::string> exe_path;
};

// The record as the view receives it, keys in their fixed order.
nlohmann::ordered_json to_json(const WindowInfo& info);

} // namespace nimbradock::wm

#include "window_model/window_info.h"

namespace nimbradock::wm {
namespace {

nlohmann::ordered_json optional_text(const std::optional<std::string>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

} // namespace

nlohmann::ordered_json to_json(const WindowInfo& info)
{
    nlohmann::ordered_json record;
    record["hwnd"] = info.hwnd;
    record["title"] = info.title;
    record["process_name"] = info.process_name;
    record["is_minimized"] = info.is_minimized;
    record["is_maximized"] = info.is_maximized;
    record["is_active"] = info.is_active;
    record["is_elevated"] = info.is_elevated;
    record["icon_base64"] = optional_text(info.icon_base64);
    record["thumbnail_base64"] = optional_text(info.thumbnail_base64);
    record["exe_path"] = optional_text(info.exe_path);
    return record;
}

} // namespace nimbradock::wm

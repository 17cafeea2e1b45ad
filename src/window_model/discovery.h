#pragma once
// Which top-level windows are application windows, and how each is described to the view.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "os/processes.h"
#include "os/window_queries.h"
#include "window_model/process_identity.h"
#include "window_model/window_info.h"

namespace nimbradock::wm {

// Pictures for a WindowInfo: icons and thumbnails as complete data URLs. The capture module
// provides the real one; without it records carry no pictures.
class WindowPictures {
public:
    virtual ~WindowPictures() = default;
    virtual std::optional<std::string> window_icon(WindowHandle window, const std::optional<std::string>& exe_path) = 0;
    virtual std::optional<std::string> window_thumbnail(WindowHandle window) = 0;
};

class NoWindowPictures final : public WindowPictures {
public:
    std::optional<std::string> window_icon(WindowHandle, const std::optional<std::string>&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> window_thumbnail(WindowHandle) override { return std::nullopt; }
};

enum class WithThumbnail { No, Yes };

class Discovery {
public:
    // The window queries and the processes are all discovery asks of the desktop.
    Discovery(os::WindowQueries& queries, os::Processes& processes);

    // The app-window test: a candidate, or nothing when the window is no application window.
    std::optional<WindowCandidate> inspect_window(WindowHandle window);
    // Every application window, topmost first, each once.
    std::vector<WindowHandle> list_app_windows();
    std::optional<WindowDescription> describe_window(WindowHandle window);
    WindowInfo build_window_info(const WindowDescription& description, WindowHandle window, WindowHandle foreground,
        WithThumbnail with_thumbnail, WindowPictures& pictures);
    // The records of `get_windows`, in listing order.
    std::vector<WindowInfo> get_windows(WithThumbnail with_thumbnail, WindowPictures& pictures);

    // Whether the dock's own process runs elevated (read once).
    bool dock_is_elevated();
    // The dock's own token, elevation and integrity level (read once).
    const OwnToken& own_token();
    // The dock's executable file name, lower-cased (read once).
    const std::optional<std::string>& own_executable_name();
    // A window of this process is behind the elevation barrier.
    bool behind_elevation_barrier(ProcessId pid);

    os::WindowQueries& queries() { return m_queries; }
    os::Processes& processes() { return m_processes; }
    ProcessIdentityCache& identity_cache() { return m_identity_cache; }

private:
    std::vector<WindowHandle> unique_top_level_windows();

    os::WindowQueries& m_queries;
    os::Processes& m_processes;
    ProcessIdentityCache m_identity_cache;
    std::once_flag m_own_once;
    OwnToken m_own_token;
    std::optional<std::string> m_own_executable_name;
};

} // namespace nimbradock::wm

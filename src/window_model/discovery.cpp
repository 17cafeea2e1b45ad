#include "window_model/discovery.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

#include "text/unicode.h"

namespace nimbradock::wm {
namespace {

constexpr std::array<std::string_view, 2> kShellTitles = { "Program Manager", "Windows Input Experience" };

constexpr std::array<std::string_view, 16> kShellClasses = { "IME", "Progman", "WorkerW", "MSCTFIME UI",
    "Shell_TrayWnd", "TaskSwitcherWnd", "ForegroundStaging", "TaskListThumbnailWnd", "MultitaskingViewFrame",
    "Shell_SecondaryTrayWnd", "TaskSwitcherOverlayWnd", "Xaml_WindowedPopupClass", "NotifyIconOverflowWindow",
    "Windows.UI.Core.CoreWindow", "Shell_InputSwitchTopLevelWindow", "TopLevelWindowForOverflowXamlIsland" };

// System programs whose windows pass every other test but are no applications, and the names
// the dock itself runs under (release and development builds, and the console companion that
// starts the same dock from a console).
constexpr std::array<std::string_view, 13> kExcludedExecutables
    = { "lockapp.exe", "searchui.exe", "searchapp.exe", "searchhost.exe", "textinputhost.exe", "screenclippinghost.exe",
          "shellexperiencehost.exe", "peopleexperiencehost.exe", "startmenuexperiencehost.exe",
          "nimbraos-taskmanager.exe", "nimbraos-task-manager.exe", "nimbradock.exe", "nimbradock.com" };

constexpr std::u16string_view kFrameWindowClass = u"ApplicationFrameWindow";
constexpr std::u16string_view kCoreWindowClass = u"Windows.UI.Core.CoreWindow";

// A window parked off screen (minimised windows of some programs) sits beyond this.
constexpr std::int32_t kOffScreenLimit = -9999;
constexpr std::int32_t kMinimumSide = 100;

template<std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

Discovery::Discovery(os::WindowQueries& queries, os::Processes& processes)
    : m_queries(queries)
    , m_processes(processes)
{
}

bool Discovery::dock_is_elevated()
{
    return own_token().elevated;
}

const OwnToken& Discovery::own_token()
{
    own_executable_name();
    return m_own_token;
}

const std::optional<std::string>& Discovery::own_executable_name()
{
    std::call_once(m_own_once, [this] {
        auto elevation = m_processes.own_token_elevation();
        m_own_token.elevated = elevation && *elevation != 0;
        m_own_token.integrity_level = m_processes.own_token_integrity_level();
        if (auto path = m_processes.own_executable_path()) {
            if (auto name = last_path_component(text::utf16_to_utf8_lossy(*path)))
                m_own_executable_name = text::to_lower_unicode(*name);
        }
    });
    return m_own_executable_name;
}

bool Discovery::behind_elevation_barrier(ProcessId pid)
{
    return is_behind_elevation_barrier(m_processes, pid, own_token());
}

std::optional<WindowCandidate> Discovery::inspect_window(WindowHandle window)
{
    if (!m_queries.is_window(window) || !m_queries.is_window_visible(window))
        return std::nullopt;
    if (m_queries.window_style(window) & os::style::kChild)
        return std::nullopt;

    const int length = m_queries.window_text_length(window);
    if (length <= 0)
        return std::nullopt;
    auto raw_title = m_queries.window_text(window, length + 1);
    if (!raw_title)
        return std::nullopt;
    std::string title = text::trim_unicode_whitespace(text::utf16_to_utf8_lossy(*raw_title));
    if (title.empty() || contains(kShellTitles, title))
        return std::nullopt;

    std::string class_name = text::utf16_to_utf8_lossy(m_queries.class_name(window).value_or(u""));
    if (contains(kShellClasses, class_name))
        return std::nullopt;

    const std::uint32_t ex = m_queries.window_ex_style(window);
    const bool app_window = ex & os::ex_style::kAppWindow;
    if ((ex & os::ex_style::kToolWindow) && !app_window)
        return std::nullopt;
    if ((ex & os::ex_style::kNoActivate) && !app_window)
        return std::nullopt;
    if ((ex & os::ex_style::kLayered) && (ex & os::ex_style::kTransparent))
        return std::nullopt;
    if (m_queries.owner(window) != os::kNoWindow && !app_window)
        return std::nullopt;
    if (m_queries.cloaked(window).value_or(0) != 0)
        return std::nullopt;

    const ProcessId pid = m_processes.window_process_id(window);
    if (pid == m_processes.current_process_id())
        return std::nullopt;

    const bool minimized = m_queries.is_iconic(window);
    const bool maximized = m_queries.is_zoomed(window);
    if (!minimized) {
        const os::Rect rect = m_queries.window_rect(window).value_or(os::Rect {});
        if (rect.right < kOffScreenLimit || rect.bottom < kOffScreenLimit)
            return std::nullopt;
        if (rect.width() < kMinimumSide || rect.height() < kMinimumSide)
            return std::nullopt;
    }

    ProcessIdentity identity = m_identity_cache.get(m_processes, window, pid);
    const std::string lower_name = text::to_lower_unicode(identity.process_name);
    const auto& own_name = own_executable_name();
    if ((own_name && lower_name == *own_name) || contains(kExcludedExecutables, lower_name))
        return std::nullopt;

    return WindowCandidate { std::move(title), std::move(class_name), std::move(identity.process_name),
        std::move(identity.exe_path), pid, minimized, maximized };
}

std::vector<WindowHandle> Discovery::unique_top_level_windows()
{
    std::vector<WindowHandle> unique;
    std::unordered_set<WindowHandle> seen;
    for (WindowHandle window : m_queries.enum_windows()) {
        if (seen.insert(window).second)
            unique.push_back(window);
    }
    return unique;
}

std::vector<WindowHandle> Discovery::list_app_windows()
{
    std::vector<WindowHandle> app_windows;
    for (WindowHandle window : unique_top_level_windows()) {
        if (inspect_window(window))
            app_windows.push_back(window);
    }
    return app_windows;
}

std::optional<WindowDescription> Discovery::describe_window(WindowHandle window)
{
    auto candidate = inspect_window(window);
    if (!candidate)
        return std::nullopt;
    WindowDescription description { std::nullopt, std::move(candidate->title), std::move(candidate->process_name),
        std::move(candidate->exe_path), candidate->is_minimized, candidate->is_maximized, false };

    // A frame window hosts the content window of another program; the dock shows that program.
    if (text::utf8_to_utf16(candidate->class_name) == kFrameWindowClass) {
        const WindowHandle core = m_queries.find_child_window(window, std::u16string(kCoreWindowClass));
        if (core != os::kNoWindow) {
            description.core_window = core;
            if (const ProcessId core_pid = m_processes.window_process_id(core); core_pid != 0) {
                ProcessIdentity hosted = lookup_process_identity(m_processes, core_pid);
                if (!hosted.process_name.empty() && hosted.process_name != kUnknownProcessName) {
                    description.process_name = std::move(hosted.process_name);
                    if (!description.exe_path)
                        description.exe_path = std::move(hosted.exe_path);
                }
            }
        }
    }
    description.is_elevated = behind_elevation_barrier(candidate->process_id);
    return description;
}

WindowInfo Discovery::build_window_info(const WindowDescription& description, WindowHandle window,
    WindowHandle foreground, WithThumbnail with_thumbnail, WindowPictures& pictures)
{
    WindowInfo info;
    info.hwnd = window;
    info.title = description.title;
    info.process_name = description.process_name;
    info.is_minimized = description.is_minimized;
    info.is_maximized = description.is_maximized;
    info.is_active = window == foreground;
    info.is_elevated = description.is_elevated;
    info.exe_path = description.exe_path;
    info.icon_base64 = pictures.window_icon(window, description.exe_path);
    if (!info.icon_base64 && description.core_window)
        info.icon_base64 = pictures.window_icon(*description.core_window, description.exe_path);
    const bool skip_thumbnail = description.is_minimized && description.is_elevated;
    if (with_thumbnail == WithThumbnail::Yes && !skip_thumbnail)
        info.thumbnail_base64 = pictures.window_thumbnail(window);
    return info;
}

std::vector<WindowInfo> Discovery::get_windows(WithThumbnail with_thumbnail, WindowPictures& pictures)
{
    const auto windows = unique_top_level_windows();
    const WindowHandle foreground = m_queries.foreground_window();
    std::vector<WindowInfo> records;
    for (WindowHandle window : windows) {
        if (auto description = describe_window(window))
            records.push_back(build_window_info(*description, window, foreground, with_thumbnail, pictures));
    }
    return records;
}

} // namespace nimbradock::wm

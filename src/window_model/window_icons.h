#pragma once
// Window icons as 32 x 32 PNG data URLs: asked of the window, its class or its executable, and
// cached per (window, icon) and per executable path so that repeated listings convert nothing.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "window_model/window_model_roles.h"

namespace nimbradock::wm {

// A map behind its own mutex that is emptied as a whole when it has grown past its limit and
// another entry is to be added.
template<typename Key> class BoundedCache {
public:
    explicit BoundedCache(std::size_t max_entries)
        : m_max_entries(max_entries)
    {
    }

    std::optional<std::string> find(const Key& key) const
    {
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find(key);
        if (found == m_entries.end())
            return std::nullopt;
        return found->second;
    }

    void store(const Key& key, std::string value)
    {
        std::lock_guard lock(m_mutex);
        if (m_entries.size() > m_max_entries)
            m_entries.clear();
        m_entries[key] = std::move(value);
    }

    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

private:
    mutable std::mutex m_mutex;
    std::map<Key, std::string> m_entries;
    std::size_t m_max_entries;
};

// The icon's pixels, with the alpha rules for icons without alpha and for monochrome icons,
// as a "data:image/png;base64," URL of 32 x 32. The icon itself is not destroyed.
std::optional<std::string> icon_to_png_data_url(os::Pixels& source, os::IconHandle icon);

class WindowIcons {
public:
    static constexpr std::size_t kMaxWindowIcons = 512;
    static constexpr std::size_t kMaxExecutableIcons = 256;
    // A window that does not answer an icon request within this long counts as having none.
    static constexpr std::chrono::milliseconds kIconRequestTimeout { 30 };

    explicit WindowIcons(const WindowModelRoles& desktop)
        : m_desktop(desktop)
    {
    }

    // The window's icon (its big, then small answer to WM_GETICON, then its class's big and
    // small icons), else the first icon of its executable.
    std::optional<std::string> window_icon(os::WindowHandle window, const std::optional<std::string>& exe_path);

    std::size_t window_cache_size() const { return m_window_icons.size(); }
    std::size_t executable_cache_size() const { return m_executable_icons.size(); }

private:
    os::IconHandle ask_window_for_icon(os::WindowHandle window);
    std::optional<std::string> executable_icon(const std::string& exe_path);

    WindowModelRoles m_desktop;
    BoundedCache<std::pair<os::WindowHandle, os::IconHandle>> m_window_icons { kMaxWindowIcons };
    BoundedCache<std::string> m_executable_icons { kMaxExecutableIcons };
};

} // namespace nimbradock::wm

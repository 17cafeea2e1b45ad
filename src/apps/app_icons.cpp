#include "apps/app_icons.h"

#include <string_view>
#include <unordered_set>

#include "text/unicode.h"
#include "window_model/window_icons.h"

namespace nimbradock::apps {

std::vector<std::string> PathIconCache::known_icons(const std::vector<std::string>& paths, Json& icons) const
{
    std::vector<std::string> unknown;
    std::unordered_set<std::string_view> listed;
    std::lock_guard lock(m_mutex);
    for (const std::string& path : paths) {
        const auto found = m_entries.find(path);
        if (found == m_entries.end()) {
            if (listed.insert(path).second)
                unknown.push_back(path);
        } else if (found->second) {
            icons[path] = *found->second;
        }
    }
    return unknown;
}

void PathIconCache::store(const std::vector<PathIcon>& looked_up)
{
    std::lock_guard lock(m_mutex);
    if (m_entries.size() > kMaxEntries)
        m_entries.clear();
    for (const auto& [path, icon] : looked_up)
        m_entries.insert_or_assign(path, icon);
}

std::size_t PathIconCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

std::vector<PathIcon> ShellFileIcons::look_up(const std::vector<std::string>& paths)
{
    // Shell icons may come from extensions that need COM on this thread; a failure to enter it
    // (another apartment kind already) still leaves the lookups worth trying.
    const auto apartment = m_desktop.environment.enter_com_apartment();
    std::vector<PathIcon> icons;
    icons.reserve(paths.size());
    for (const std::string& path : paths) {
        std::optional<std::string> url;
        if (const auto icon = m_desktop.programs.file_icon(text::utf8_to_utf16(path)))
            url = wm::icon_to_png_data_url(m_desktop.pixels, icon->handle());
        icons.emplace_back(path, std::move(url));
    }
    return icons;
}

Json app_icons(PathIconCache& cache, PathIconSource& source, const std::vector<std::string>& paths)
{
    Json icons = Json::object();
    const std::vector<std::string> unknown = cache.known_icons(paths, icons);
    if (unknown.empty())
        return icons;
    const std::vector<PathIcon> looked_up = source.look_up(unknown);
    for (const auto& [path, icon] : looked_up) {
        if (icon)
            icons[path] = *icon;
    }
    cache.store(looked_up);
    return icons;
}

} // namespace nimbradock::apps

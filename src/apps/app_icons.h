#pragma once
// Icons for the files the launcher shows (shortcuts of the catalogue, programs), as PNG data
// URLs, cached by path for the life of the process.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "apps/apps_roles.h"
#include "channel/command_types.h"

namespace nimbradock::apps {

// What the icon of one path turned out to be: its data URL, or nothing (no icon).
using PathIcon = std::pair<std::string, std::optional<std::string>>;

// Paths (exact, case-sensitive) to their icons or to the mark that they have none, so that no
// path is looked up twice. Emptied as a whole when it has grown past kMaxEntries and new entries
// are to be stored. The lock is held only to read or store, never while icons are looked up.
class PathIconCache {
public:
    static constexpr std::size_t kMaxEntries = 1024;

    // The icons the cache knows for `paths` go into `icons`; answers the paths it does not know,
    // each once, in order. Paths marked as having no icon are neither answered nor put in.
    std::vector<std::string> known_icons(const std::vector<std::string>& paths, Json& icons) const;
    // Stores what was looked up, replacing older entries of the same paths.
    void store(const std::vector<PathIcon>& looked_up);
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::optional<std::string>> m_entries;
};

// Where icons of paths come from.
class PathIconSource {
public:
    virtual ~PathIconSource() = default;
    // One answer per path, in order.
    virtual std::vector<PathIcon> look_up(const std::vector<std::string>& paths) = 0;
};

// The icons the shell shows for files, converted to 32 x 32 PNG data URLs, with COM entered on
// the calling thread around the lookups.
class ShellFileIcons final : public PathIconSource {
public:
    explicit ShellFileIcons(const AppsRoles& desktop)
        : m_desktop(desktop)
    {
    }
    std::vector<PathIcon> look_up(const std::vector<std::string>& paths) override;

private:
    AppsRoles m_desktop;
};

// An object mapping each of `paths` that has an icon to its data URL; paths without one are
// absent. Paths the cache does not know are looked up in `source` and remembered.
Json app_icons(PathIconCache& cache, PathIconSource& source, const std::vector<std::string>& paths);

} // namespace nimbradock::apps

#pragma once
// The catalogue of installed programs: the shortcuts of the Start menu, for all users and for the
// current user, read afresh on every request.

#include <string>
#include <string_view>
#include <vector>

#include "channel/command_types.h"
#include "os/programs.h"

namespace nimbradock::apps {

struct InstalledApp {
    std::string name; // the shortcut's file name without its extension, in its own letter case
    std::string path; // the shortcut file's full path
    friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

// {"name": ..., "path": ...}
Json to_json(const InstalledApp& app);

// Where the Start menu keeps its programs below each root.
inline constexpr std::u16string_view kStartMenuPrograms = u"Microsoft\\Windows\\Start Menu\\Programs";
// Shortcuts are found down to this many folders below a root.
inline constexpr int kDeepestFolder = 4;

// The folders of the Start menu's programs: all users' (below "ProgramData"), then the current
// user's (below "APPDATA"); a root whose variable is not set is left out.
std::vector<std::u16string> start_menu_roots(os::Programs& programs);

// What the catalogue knows a program by: its name with full Unicode lower-casing. Two shortcuts
// with the same key are the same program.
std::string catalogue_key(std::string_view name);
// Uninstallers, help, read-me files and the like are not programs to launch.
bool is_excluded(std::string_view key);
// The program name of a shortcut file ("lnk" or "url" in any ASCII letter case), or nothing for
// any other file or a name that is not valid Unicode.
std::optional<std::string> shortcut_name(std::u16string_view file_name);

// Every shortcut of the roots once (the first found of each key wins, so an all-users shortcut
// hides a current-user one of the same name), sorted by key byte by byte. Folders that cannot be
// read and links to folders are passed over.
std::vector<InstalledApp> list_installed_apps(os::Programs& programs);

} // namespace nimbradock::apps

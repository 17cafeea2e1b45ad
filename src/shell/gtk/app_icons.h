#pragma once
// The program's icons (icons/128x128.png and icons/128x128@2x.png, built into the program) as the
// windows' icon and the tray's.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace nimbradock::shell::gtk {

// Every window of the process, the dock window and the popups, shows the program's icon.
// Main thread, after gtk_init.
void set_default_window_icons();

// The tray icon as a file the notification area can read: a StatusNotifierItem names its icon by
// a themed name and a folder to look it up in, never by its pixels. The folder is a private one
// in the user's runtime folder, holding only the icon, and it goes when this does.
class TrayIconFolder {
public:
    static std::expected<std::unique_ptr<TrayIconFolder>, std::string> create();
    ~TrayIconFolder();
    TrayIconFolder(const TrayIconFolder&) = delete;
    TrayIconFolder& operator=(const TrayIconFolder&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }
    // The name the icon has in that folder.
    static constexpr const char* kIconName = "nimbradock";

private:
    explicit TrayIconFolder(std::filesystem::path folder);
    std::filesystem::path m_folder;
};

} // namespace nimbradock::shell::gtk

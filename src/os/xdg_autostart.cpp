// Autostart where the desktop follows the XDG autostart rules: the entry
// $XDG_CONFIG_HOME/autostart/com.corvel.nimbraos.taskmanager.desktop (~/.config when the
// variable is unset or not absolute) starts the program by its own path with no arguments.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "os/autostart.h"

namespace nimbradock::os {
namespace {

constexpr std::string_view kEntryName = "com.corvel.nimbraos.taskmanager.desktop";

std::filesystem::path config_home()
{
    // Read once, on the main thread, before any other thread changes the environment.
    const char* config = std::getenv("XDG_CONFIG_HOME"); // NOLINT(concurrency-mt-unsafe)
    if (config && std::filesystem::path(config).is_absolute())
        return config;
    const char* home = std::getenv("HOME"); // NOLINT(concurrency-mt-unsafe)
    if (home && *home)
        return std::filesystem::path(home) / ".config";
    return {};
}

// The Exec value for `path`: quoted as the desktop entry rules ask (", `, $ and \ escaped inside
// the quotes), then written as a string value (\ doubled again) with % doubled, so that no
// character of the path is read as a field code or splits the command. Nothing for a path that
// cannot be written on one line.
std::optional<std::string> exec_value(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '\n' || c == '\r')
            return std::nullopt;
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value;
}

class XdgAutostart final : public Autostart {
public:
    std::expected<bool, std::string> is_registered() override
    {
        const auto exec = wanted_exec();
        if (!exec)
            return std::unexpected(exec.error());
        std::error_code error;
        const std::filesystem::path entry = entry_path();
        if (!std::filesystem::exists(entry, error))
            return error ? std::expected<bool, std::string>(std::unexpected(error.message())) : false;
        std::ifstream file(entry);
        if (!file)
            return std::unexpected("cannot read " + entry.string());
        bool starts_us = false;
        bool hidden = false;
        bool in_main_group = false;
        for (std::string line; std::getline(file, line);) {
            if (line.starts_with('['))
                in_main_group = line == "[Desktop Entry]";
            else if (in_main_group && line == "Exec=" + *exec)
                starts_us = true;
            else if (in_main_group && line == "Hidden=true")
                hidden = true;
        }
        return starts_us && !hidden;
    }

    std::expected<void, std::string> register_program() override
    {
        const auto exec = wanted_exec();
        if (!exec)
            return std::unexpected(exec.error());
        const std::filesystem::path entry = entry_path();
        if (entry.empty())
            return std::unexpected(
                std::string("neither XDG_CONFIG_HOME nor HOME names a folder for the autostart entry"));
        std::error_code error;
        std::filesystem::create_directories(entry.parent_path(), error);
        if (error)
            return std::unexpected("cannot create " + entry.parent_path().string() + ": " + error.message());
        std::ostringstream text;
        text << "[Desktop Entry]\nType=Application\nName=NimbraDock\nComment=The window dock\nExec=" << *exec
             << "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
        // Written beside the entry and renamed over it: a reader never sees half an entry.
        const std::filesystem::path partial = entry.string() + ".partial";
        {
            std::ofstream file(partial, std::ios::trunc);
            file << text.str();
            file.close();
            if (!file) {
                std::filesystem::remove(partial, error);
                return std::unexpected("cannot write " + partial.string());
            }
        }
        std::filesystem::rename(partial, entry, error);
        if (error) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return std::unexpected("cannot write " + entry.string() + ": " + error.message());
        }
        return {};
    }

    std::expected<void, std::string> unregister_program() override
    {
        const std::filesystem::path entry = entry_path();
        if (entry.empty())
            return {};
        std::error_code error;
        std::filesystem::remove(entry, error);
        if (error)
            return std::unexpected("cannot remove " + entry.string() + ": " + error.message());
        return {};
    }

private:
    static std::filesystem::path entry_path()
    {
        const std::filesystem::path home = config_home();
        return home.empty() ? home : home / "autostart" / kEntryName;
    }

    static std::expected<std::string, std::string> wanted_exec()
    {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            return std::unexpected("cannot find the program's own path: " + error.message());
        auto value = exec_value(self.string());
        if (!value)
            return std::unexpected("the program's path cannot be written into an autostart entry: " + self.string());
        return *value;
    }
};

} // namespace

std::unique_ptr<Autostart> make_system_autostart()
{
    return std::make_unique<XdgAutostart>();
}

} // namespace nimbradock::os

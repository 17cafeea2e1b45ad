#include "dock/app_bar_list.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

namespace nimbradock {
namespace {

constexpr std::string_view kBlank = " \t\r\n\v\f";

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

std::optional<os::WindowHandle> parse_handle(std::string_view line)
{
    os::WindowHandle handle = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), handle);
    if (line.empty() || error != std::errc() || end != line.data() + line.size())
        return std::nullopt;
    return handle;
}

std::optional<std::filesystem::path> list_path(const DockRoles& desktop)
{
    auto directory = desktop.environment.temp_directory();
    if (!directory)
        return std::nullopt;
    return *directory / kAppBarListFileName;
}

} // namespace

std::vector<os::WindowHandle> parse_app_bar_list(std::string_view text)
{
    std::vector<os::WindowHandle> windows;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        if (auto handle = parse_handle(trim(line)))
            windows.push_back(*handle);
    }
    return windows;
}

std::string format_app_bar_list(const std::vector<os::WindowHandle>& windows)
{
    std::string text;
    for (os::WindowHandle window : windows) {
        if (!text.empty())
            text += '\n';
        text += std::to_string(window);
    }
    return text;
}

std::vector<os::WindowHandle> read_app_bar_list(const DockRoles& desktop)
{
    const auto path = list_path(desktop);
    if (!path)
        return {};
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        return {};
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return {};
    return parse_app_bar_list(text.str());
}

void write_app_bar_list(const DockRoles& desktop, const std::vector<os::WindowHandle>& windows)
{
    const auto path = list_path(desktop);
    if (!path)
        return;
    if (windows.empty()) {
        std::error_code ignored;
        std::filesystem::remove(*path, ignored);
        return;
    }
    std::filesystem::path written = *path;
    written += ".new";
    {
        std::ofstream file(written, std::ios::binary | std::ios::trunc);
        file << format_app_bar_list(windows);
        file.close();
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(written, ignored);
            return;
        }
    }
    std::error_code failed;
    std::filesystem::rename(written, *path, failed);
    if (failed)
        std::filesystem::remove(written, failed);
}

void edit_app_bar_list(
    const DockRoles& desktop, std::mutex& lock, const std::function<void(std::vector<os::WindowHandle>&)>& change)
{
    std::lock_guard held(lock);
    std::vector<os::WindowHandle> windows = read_app_bar_list(desktop);
    change(windows);
    write_app_bar_list(desktop, windows);
}

} // namespace nimbradock

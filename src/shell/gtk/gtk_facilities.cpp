#include "shell/gtk/gtk_facilities.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/types.h>

#include "os/io/release_files.h"
#include "os/io/system_error_text.h"

extern char** environ;

namespace nimbradock::shell::gtk {
namespace {

void reap_child(GPid, gint, gpointer) noexcept
{
}

// Starts `argv[0]` (searched on PATH) with `argv` and reaps it from the run loop when it ends.
std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& word : argv)
        pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ);
    if (error != 0)
        return std::unexpected("cannot start " + argv[0] + ": " + os::io::system_error_text(error));
    g_child_watch_add(pid, reap_child, nullptr);
    return {};
}

} // namespace

GtkFacilities::GtkFacilities(std::vector<std::string> args, std::function<void(int)> quit)
    : m_args(std::move(args))
    , m_quit(std::move(quit))
    , m_program(os::io::running_program())
{
}

std::vector<MonitorInfo> GtkFacilities::monitors()
{
    std::vector<MonitorInfo> list;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return list;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        if (!monitor)
            continue;
        GdkRectangle area {};
        gdk_monitor_get_geometry(monitor, &area);
        const int factor = std::max(1, gdk_monitor_get_scale_factor(monitor));
        const char* model = gdk_monitor_get_model(monitor);
        list.push_back(MonitorInfo { .name = model ? std::optional<std::string>(model) : std::nullopt,
            .x = area.x * factor,
            .y = area.y * factor,
            .width = area.width * factor,
            .height = area.height * factor,
            .scale_factor = static_cast<double>(factor) });
    }
    return list;
}

std::expected<void, std::string> GtkFacilities::open_in_browser(const std::string& url)
{
    // The address is one argument of its own: nothing in it is read as an option or by a shell.
    return spawn_detached({ "xdg-open", url });
}

std::expected<void, std::string> GtkFacilities::relaunch()
{
    if (!m_program)
        return std::unexpected("cannot restart: " + m_program.error());
    std::vector<std::string> argv { m_program->string() };
    argv.insert(argv.end(), m_args.begin(), m_args.end());
    if (auto started = spawn_detached(argv); !started)
        return started;
    m_quit(0);
    return {};
}

} // namespace nimbradock::shell::gtk

#include "shell/gtk/app_icons.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include <gtk/gtk.h>

#include "embed/app_icons.h"
#include "shell/gtk/gobject_ptr.h"

namespace nimbradock::shell::gtk {
namespace {

constexpr std::string_view kTrayIconFile = "128x128.png";

GObjectPtr<GdkPixbuf> pixbuf_of(const embed::EmbeddedFile& file)
{
    auto loader = adopt(gdk_pixbuf_loader_new());
    GError* raw_error = nullptr;
    const bool read = gdk_pixbuf_loader_write(loader.get(), file.data, file.size, &raw_error)
        && gdk_pixbuf_loader_close(loader.get(), &raw_error);
    GErrorPtr error(raw_error);
    if (!read) {
        g_printerr("nimbradock: the built-in icon %.*s cannot be read: %s\n", static_cast<int>(file.path.size()),
            file.path.data(), error ? error->message : "unknown error");
        return nullptr;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    return pixbuf ? GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pixbuf))) : nullptr;
}

} // namespace

void set_default_window_icons()
{
    GList* icons = nullptr;
    for (const embed::EmbeddedFile& file : embed::app_icons())
        if (auto pixbuf = pixbuf_of(file))
            icons = g_list_append(icons, pixbuf.release());
    if (!icons)
        return;
    // GTK keeps its own references.
    gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);
}

TrayIconFolder::TrayIconFolder(std::filesystem::path folder)
    : m_folder(std::move(folder))
{
}

std::expected<std::unique_ptr<TrayIconFolder>, std::string> TrayIconFolder::create()
{
    const embed::EmbeddedFile* icon = nullptr;
    for (const embed::EmbeddedFile& file : embed::app_icons())
        if (file.path == kTrayIconFile)
            icon = &file;
    if (!icon)
        return std::unexpected(std::string("the program has no tray icon built in"));
    // Made with mode 0700 under a unique name: no other user can read or replace the icon.
    GCharPtr pattern(g_build_filename(g_get_user_runtime_dir(), "nimbradock-tray-XXXXXX", nullptr));
    if (!g_mkdtemp_full(pattern.get(), 0700))
        return std::unexpected("cannot make a folder for the tray icon in " + std::string(g_get_user_runtime_dir())
            + ": " + g_strerror(errno));
    std::unique_ptr<TrayIconFolder> folder(new TrayIconFolder(pattern.get()));
    const std::filesystem::path path = folder->m_folder / (std::string(kIconName) + ".png");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(icon->data), static_cast<std::streamsize>(icon->size));
    out.close();
    if (!out)
        return std::unexpected("cannot write the tray icon " + path.string());
    return folder;
}

TrayIconFolder::~TrayIconFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

} // namespace nimbradock::shell::gtk

#include "shell/gtk/key_grabs.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <keybinder.h>

namespace nimbradock::shell::gtk {

struct KeyGrabs::Grab {
    KeyGrabs* owner;
    Shortcut shortcut;
};

std::string keybinder_keystring(const Shortcut& shortcut)
{
    std::string text;
    if ((shortcut.modifiers & modifier::kCtrl) != 0)
        text += "<Ctrl>";
    if ((shortcut.modifiers & modifier::kAlt) != 0)
        text += "<Alt>";
    if ((shortcut.modifiers & modifier::kShift) != 0)
        text += "<Shift>";
    if ((shortcut.modifiers & modifier::kSuper) != 0)
        text += "<Super>";
    if (shortcut.key)
        text += shortcut.key->keysym;
    return text;
}

std::expected<std::unique_ptr<KeyGrabs>, std::string> KeyGrabs::create(PressHandler on_press)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return std::unexpected(std::string("global shortcuts need an X11 display"));
    keybinder_init();
    if (!keybinder_supported())
        return std::unexpected(std::string("global shortcuts are not supported on this display"));
    return std::unique_ptr<KeyGrabs>(new KeyGrabs(std::move(on_press)));
}

KeyGrabs::KeyGrabs(PressHandler on_press)
    : m_on_press(std::move(on_press))
{
}

KeyGrabs::~KeyGrabs()
{
    for (const auto& [keystring, grab] : m_grabs)
        keybinder_unbind(keystring.c_str(), on_key);
}

std::expected<void, std::string> KeyGrabs::register_shortcut(const Shortcut& shortcut)
{
    const std::string keystring = keybinder_keystring(shortcut);
    auto grab = std::make_unique<Grab>(Grab { this, shortcut });
    if (!keybinder_bind(keystring.c_str(), on_key, grab.get()))
        return std::unexpected(
            "the key combination " + accelerator_text(shortcut) + " could not be grabbed; another program may hold it");
    m_grabs[keystring] = std::move(grab);
    return {};
}

void KeyGrabs::unregister_shortcut(const Shortcut& shortcut)
{
    const std::string keystring = keybinder_keystring(shortcut);
    const auto found = m_grabs.find(keystring);
    if (found == m_grabs.end())
        return;
    keybinder_unbind(keystring.c_str(), on_key);
    m_grabs.erase(found);
}

void KeyGrabs::on_key(const char*, void* data) noexcept
{
    auto* grab = static_cast<Grab*>(data);
    try {
        grab->owner->m_on_press(grab->shortcut, KeyState::Pressed);
    } catch (...) {
        g_printerr("nimbradock: a shortcut's action failed\n");
    }
}

} // namespace nimbradock::shell::gtk

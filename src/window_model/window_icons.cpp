#include "window_model/window_icons.h"

#include "imaging/icon_pixels.h"
#include "text/unicode.h"

namespace nimbradock::wm {
namespace {

// WM_GETICON and the class slots answer 0 for none; some windows answer -1.
constexpr os::IconHandle kInvalidIcon = -1;

bool usable(os::IconHandle icon)
{
    return icon != os::kNoIcon && icon != kInvalidIcon;
}

imaging::BgraView view_of(const os::DibPixels& pixels)
{
    return { pixels.width, pixels.lines, pixels.bgra };
}

std::optional<imaging::RgbaImage> colour_icon(os::IconBitmaps& bitmaps)
{
    auto size = bitmaps.colour_size();
    if (!size || size->width < 1 || size->height < 1)
        size = os::PixelSize { imaging::kIconSize, imaging::kIconSize };
    const auto colour = bitmaps.read_colour(*size);
    if (!colour || colour->lines < 1)
        return std::nullopt;
    const auto mask = bitmaps.read_mask(*size);
    std::optional<imaging::BgraView> mask_view;
    if (mask && mask->lines >= 1)
        mask_view = view_of(*mask);
    auto pixels = imaging::colour_icon_pixels(view_of(*colour), mask_view);
    if (!pixels)
        return std::nullopt;
    return std::move(*pixels);
}

std::optional<imaging::RgbaImage> monochrome_icon(os::Pixels& source, os::IconHandle icon)
{
    const auto drawn = source.draw_icon(icon, imaging::kIconSize);
    if (!drawn || drawn->lines < 1)
        return std::nullopt;
    auto pixels = imaging::drawn_icon_pixels(view_of(*drawn));
    if (!pixels)
        return std::nullopt;
    return std::move(*pixels);
}

} // namespace

std::optional<std::string> icon_to_png_data_url(os::Pixels& source, os::IconHandle icon)
{
    std::optional<imaging::RgbaImage> pixels;
    {
        // The bitmaps are released before the (slower) resampling and encoding.
        const auto bitmaps = source.icon_bitmaps(icon);
        if (!bitmaps)
            return std::nullopt;
        pixels = bitmaps->has_colour() ? colour_icon(*bitmaps) : monochrome_icon(source, icon);
    }
    if (!pixels)
        return std::nullopt;
    auto url = imaging::icon_png_data_url(*pixels);
    if (!url)
        return std::nullopt;
    return std::move(*url);
}

os::IconHandle WindowIcons::ask_window_for_icon(os::WindowHandle window)
{
    for (const std::uintptr_t which : { os::msg::kIconBig, os::msg::kIconSmall }) {
        const auto answer = m_desktop.actions.send_message_timeout(
            window, os::msg::kGetIcon, which, 0, os::smto::kAbortIfHung, kIconRequestTimeout);
        if (answer && usable(*answer))
            return *answer;
    }
    for (const os::ClassIcon which : { os::ClassIcon::Big, os::ClassIcon::Small }) {
        const os::IconHandle icon = m_desktop.pixels.class_icon(window, which);
        if (usable(icon))
            return icon;
    }
    return os::kNoIcon;
}

std::optional<std::string> WindowIcons::window_icon(os::WindowHandle window, const std::optional<std::string>& exe_path)
{
    if (const os::IconHandle icon = ask_window_for_icon(window); icon != os::kNoIcon) {
        const auto key = std::make_pair(window, icon);
        if (auto cached = m_window_icons.find(key))
            return cached;
        // A new icon handle means a new picture, so a window that changes its icon is converted again.
        if (auto url = icon_to_png_data_url(m_desktop.pixels, icon)) {
            m_window_icons.store(key, *url);
            return url;
        }
    }
    if (!exe_path)
        return std::nullopt;
    return executable_icon(*exe_path);
}

std::optional<std::string> WindowIcons::executable_icon(const std::string& exe_path)
{
    if (auto cached = m_executable_icons.find(exe_path))
        return cached;
    std::optional<std::string> url;
    {
        const auto extracted = m_desktop.pixels.extract_icons(text::utf8_to_utf16(exe_path));
        if (!extracted)
            return std::nullopt;
        const os::IconHandle icon
            = extracted->large_icon() != os::kNoIcon ? extracted->large_icon() : extracted->small_icon();
        if (icon == os::kNoIcon)
            return std::nullopt;
        url = icon_to_png_data_url(m_desktop.pixels, icon);
    }
    if (url)
        m_executable_icons.store(exe_path, *url);
    return url;
}

} // namespace nimbradock::wm

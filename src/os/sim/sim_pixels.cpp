// The simulated desktop's pictures: window captures drawn from each window's pixel model, and
// icons with their colour and mask bitmaps. See docs/simulated-desktop.md.

#include <algorithm>
#include <cstdint>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

constexpr std::size_t kBytesPerPixel = 4;

std::size_t pixel_count(PixelSize size)
{
    return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
}

void put(std::vector<std::uint8_t>& bgra, std::size_t index, const Rgb& colour, std::uint8_t fourth)
{
    bgra[index * kBytesPerPixel + 0] = colour[2];
    bgra[index * kBytesPerPixel + 1] = colour[1];
    bgra[index * kBytesPerPixel + 2] = colour[0];
    bgra[index * kBytesPerPixel + 3] = fourth;
}

// Whether (x, y) lies in the icon's opaque square, inset by an eighth of each side.
bool inside_icon_square(PixelSize size, int x, int y)
{
    const int inset_x = size.width / 8;
    const int inset_y = size.height / 8;
    return x >= inset_x && x < size.width - inset_x && y >= inset_y && y < size.height - inset_y;
}

enum class IconLayer { Colour, Mask, Drawn };

DibPixels render_icon(const SimIcon& icon, PixelSize size, IconLayer layer)
{
    DibPixels pixels { size.width, size.height, std::vector<std::uint8_t>(pixel_count(size) * kBytesPerPixel, 0) };
    constexpr Rgb kBlack { 0, 0, 0 };
    constexpr Rgb kWhite { 255, 255, 255 };
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const std::size_t index
                = static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(x);
            const bool inside = inside_icon_square(size, x, y);
            switch (layer) {
            case IconLayer::Colour: {
                const std::uint8_t alpha = icon.alpha == SimIconAlpha::Own && inside ? 255 : 0;
                put(pixels.bgra, index, inside ? icon.colour : kBlack, alpha);
                break;
            }
            case IconLayer::Mask:
                // AND mask: 0 keeps the icon's pixel (opaque), 1 keeps the background.
                put(pixels.bgra, index, inside ? kBlack : kWhite, 0);
                break;
            case IconLayer::Drawn:
                // Drawing leaves the fourth byte at 0.
                put(pixels.bgra, index, inside ? icon.colour : kBlack, 0);
                break;
            }
        }
    }
    return pixels;
}

class SimIconBitmaps final : public IconBitmaps {
public:
    explicit SimIconBitmaps(SimIcon icon)
        : m_icon(icon)
    {
    }
    bool has_colour() const override { return !m_icon.monochrome; }
    std::optional<PixelSize> colour_size() override
    {
        if (m_icon.monochrome)
            return std::nullopt;
        return m_icon.size;
    }
    std::optional<DibPixels> read_colour(PixelSize size) override
    {
        if (m_icon.monochrome || size.width < 1 || size.height < 1)
            return std::nullopt;
        return render_icon(m_icon, size, IconLayer::Colour);
    }
    std::optional<DibPixels> read_mask(PixelSize size) override
    {
        if (m_icon.alpha == SimIconAlpha::None || size.width < 1 || size.height < 1)
            return std::nullopt;
        return render_icon(m_icon, size, IconLayer::Mask);
    }

private:
    SimIcon m_icon;
};

} // namespace

// A capture draws the window as it is at the moment of each call, like a real DC would.
class SimWindowCapture final : public WindowCapture {
public:
    SimWindowCapture(SimDesktop& desktop, WindowHandle window, PixelSize window_size, PixelSize destination_size)
        : m_desktop(desktop)
        , m_window(window)
        , m_size(window_size)
        , m_destination_size(destination_size)
        , m_full(pixel_count(window_size) * kBytesPerPixel, 0)
        , m_destination(pixel_count(destination_size) * kBytesPerPixel, 0)
    {
    }

    bool print_window() override { return draw(Source::Print); }
    bool copy_window_dc() override { return draw(Source::Copy); }

    bool stretch(const Rect& crop) override
    {
        if (crop.left < 0 || crop.top < 0 || crop.width() < 1 || crop.height() < 1 || crop.right > m_size.width
            || crop.bottom > m_size.height)
            return false;
        // Nearest source pixel for each destination pixel: enough to see what was kept.
        for (int y = 0; y < m_destination_size.height; ++y) {
            const int source_y = crop.top + y * crop.height() / m_destination_size.height;
            for (int x = 0; x < m_destination_size.width; ++x) {
                const int source_x = crop.left + x * crop.width() / m_destination_size.width;
                const auto from = (static_cast<std::size_t>(source_y) * static_cast<std::size_t>(m_size.width)
                                      + static_cast<std::size_t>(source_x))
                    * kBytesPerPixel;
                const auto to = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_destination_size.width)
                                    + static_cast<std::size_t>(x))
                    * kBytesPerPixel;
                std::copy_n(m_full.begin() + static_cast<std::ptrdiff_t>(from), kBytesPerPixel,
                    m_destination.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
        return true;
    }

    std::optional<DibPixels> read_pixels() override
    {
        return DibPixels { m_destination_size.width, m_destination_size.height, m_destination };
    }

private:
    enum class Source { Print, Copy };

    bool draw(Source source)
    {
        std::lock_guard lock(m_desktop.m_mutex);
        m_desktop.settle();
        const SimWindow* window = m_desktop.m_world.find(m_window);
        if (!window)
            return false;
        const SimPixels& pixels = window->pixels;
        if (source == Source::Print && (pixels.print == SimPrint::Fails || window->hung))
            return false;
        if (source == Source::Copy && pixels.copy_fails)
            return false;
        const TimePoint now = m_desktop.m_clock.now();
        const bool painting = window->restored_at && now < *window->restored_at + pixels.paint_delay;
        const bool black = window->iconic || painting || (source == Source::Print && pixels.print == SimPrint::Black);
        std::ranges::fill(m_full, std::uint8_t { 0 });
        if (black)
            return true;
        const Rect inset = window->frame_inset.value_or(Rect {});
        for (int y = inset.top; y < m_size.height - inset.bottom; ++y) {
            for (int x = inset.left; x < m_size.width - inset.right; ++x)
                put(m_full,
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(m_size.width) + static_cast<std::size_t>(x),
                    pixels.colour, 0);
        }
        return true;
    }

    SimDesktop& m_desktop;
    WindowHandle m_window;
    PixelSize m_size;
    PixelSize m_destination_size;
    std::vector<std::uint8_t> m_full;
    std::vector<std::uint8_t> m_destination;
};

class SimExtractedIcons final : public ExtractedIcons {
public:
    SimExtractedIcons(SimDesktop& desktop, IconHandle large_icon, IconHandle small_icon)
        : m_desktop(desktop)
        , m_large_icon(large_icon)
        , m_small_icon(small_icon)
    {
    }
    ~SimExtractedIcons() override
    {
        m_desktop.destroy_icon_copy(m_large_icon);
        m_desktop.destroy_icon_copy(m_small_icon);
    }
    SimExtractedIcons(const SimExtractedIcons&) = delete;
    SimExtractedIcons& operator=(const SimExtractedIcons&) = delete;

    IconHandle large_icon() const override { return m_large_icon; }
    IconHandle small_icon() const override { return m_small_icon; }

private:
    SimDesktop& m_desktop;
    IconHandle m_large_icon;
    IconHandle m_small_icon;
};

namespace {

// The real system composes every window as a Direct3D surface, whose largest two-dimensional
// texture is 16384 pixels a side; a capture asking more fails there, and here it would ask
// gigabytes of a test machine (a 31k x 31k window is 3.7 GB a picture).
constexpr std::int64_t kMaxCapturePixels = std::int64_t { 16384 } * 16384;

bool capturable(PixelSize size)
{
    return std::int64_t { size.width } * size.height <= kMaxCapturePixels;
}

} // namespace

std::unique_ptr<WindowCapture> SimDesktop::begin_window_capture(
    WindowHandle window, PixelSize window_size, PixelSize destination_size)
{
    if (window_size.width < 1 || window_size.height < 1 || destination_size.width < 1 || destination_size.height < 1)
        return nullptr;
    if (!capturable(window_size) || !capturable(destination_size))
        return nullptr;
    if (!is_window(window))
        return nullptr;
    return std::make_unique<SimWindowCapture>(*this, window, window_size, destination_size);
}

IconHandle SimDesktop::class_icon(WindowHandle window, ClassIcon which)
{
    return with_window(window, kNoIcon,
        [which](const SimWindow& w) { return which == ClassIcon::Big ? w.class_icon : w.class_icon_small; });
}

std::unique_ptr<IconBitmaps> SimDesktop::icon_bitmaps(IconHandle icon)
{
    ++m_icon_read_count;
    std::lock_guard lock(m_mutex);
    auto found = m_world.icons.find(icon);
    if (found == m_world.icons.end() || found->second.unreadable)
        return nullptr;
    return std::make_unique<SimIconBitmaps>(found->second);
}

std::optional<DibPixels> SimDesktop::draw_icon(IconHandle icon, int size)
{
    ++m_icon_read_count;
    std::lock_guard lock(m_mutex);
    auto found = m_world.icons.find(icon);
    if (found == m_world.icons.end() || size < 1)
        return std::nullopt;
    return render_icon(found->second, PixelSize { size, size }, IconLayer::Drawn);
}

std::unique_ptr<ExtractedIcons> SimDesktop::extract_icons(const std::u16string& path)
{
    ++m_icon_extract_count;
    std::lock_guard lock(m_mutex);
    auto found = m_world.executable_icons.find(path);
    if (found == m_world.executable_icons.end())
        return nullptr;
    // Extraction makes new icons the caller owns.
    const IconHandle large_icon = copy_icon(found->second.large_icon);
    const IconHandle small_icon = copy_icon(found->second.small_icon);
    if (large_icon == kNoIcon && small_icon == kNoIcon)
        return nullptr;
    return std::make_unique<SimExtractedIcons>(*this, large_icon, small_icon);
}

IconHandle SimDesktop::copy_icon(IconHandle source)
{
    auto icon = m_world.icons.find(source);
    if (source == kNoIcon || icon == m_world.icons.end())
        return kNoIcon;
    SimIcon copy = icon->second;
    copy.handle = m_world.next_extracted_icon++;
    copy.extracted = true;
    m_world.icons[copy.handle] = copy;
    ++m_world.extracted_icons_alive;
    return copy.handle;
}

void SimDesktop::destroy_icon_copy(IconHandle icon)
{
    std::lock_guard lock(m_mutex);
    if (icon != kNoIcon && m_world.icons.erase(icon) > 0)
        --m_world.extracted_icons_alive;
}

} // namespace nimbradock::os::sim

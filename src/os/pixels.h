#pragma once
// What the platform layer gives for pictures: windows drawn into bitmaps and icons read from
// their bitmaps. Pixels always come as 32-bit top-down DIB rows (blue, green, red, fourth byte),
// the layout GetDIBits gives.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/types.h"

namespace nimbradock::os {

// An icon handle. Icons a window or its class hands out belong to it and are never destroyed;
// icons extracted from a file are owned by an ExtractedIcons.
using IconHandle = std::int64_t;
inline constexpr IconHandle kNoIcon = 0;

enum class ClassIcon { Big, Small };

// Pixels read back from a bitmap: `lines` rows of `width` pixels (4 bytes each) were read.
struct DibPixels {
    int width = 0;
    int lines = 0;
    std::vector<std::uint8_t> bgra;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const PixelSize&, const PixelSize&) = default;
};

// One capture of a window (GetWindowDC, then two memory DCs with compatible bitmaps: the
// window's full size and the destination size). Destroying it releases every DC and bitmap.
class WindowCapture {
public:
    virtual ~WindowCapture() = default;
    // PrintWindow(PW_RENDERFULLCONTENT) into the full-size bitmap.
    virtual bool print_window() = 0;
    // BitBlt(SRCCOPY) of the window DC into the full-size bitmap.
    virtual bool copy_window_dc() = 0;
    // HALFTONE StretchBlt of `crop` of the full-size bitmap onto the whole destination bitmap.
    virtual bool stretch(const Rect& crop) = 0;
    // GetDIBits of the destination bitmap; nothing when no line was read.
    virtual std::optional<DibPixels> read_pixels() = 0;
};

// The bitmaps of an icon (GetIconInfo). Destroying it deletes them; the icon itself stays.
class IconBitmaps {
public:
    virtual ~IconBitmaps() = default;
    // Monochrome icons have no colour bitmap.
    virtual bool has_colour() const = 0;
    // GetObjectW of the colour bitmap; nothing on failure.
    virtual std::optional<PixelSize> colour_size() = 0;
    // GetDIBits of the colour bitmap (or the mask) at the given size; nothing when no line was read.
    virtual std::optional<DibPixels> read_colour(PixelSize size) = 0;
    virtual std::optional<DibPixels> read_mask(PixelSize size) = 0;
};

// Icons taken out of an executable (ExtractIconExW); destroying this destroys both.
class ExtractedIcons {
public:
    virtual ~ExtractedIcons() = default;
    virtual IconHandle large_icon() const = 0;
    virtual IconHandle small_icon() const = 0;
};

// Pictures of windows and icons.
class Pixels {
public:
    virtual ~Pixels() = default;

    // Prepares a capture: the window DC, a memory DC with a bitmap of width x height and one
    // with a bitmap of the destination size. nullptr when any of them cannot be made.
    virtual std::unique_ptr<WindowCapture> begin_window_capture(
        WindowHandle window, PixelSize window_size, PixelSize destination_size)
        = 0;
    // GetClassLongPtrW(GCLP_HICON or GCLP_HICONSM); kNoIcon when the class has none.
    virtual IconHandle class_icon(WindowHandle window, ClassIcon which) = 0;
    // GetIconInfo; nullptr on failure.
    virtual std::unique_ptr<IconBitmaps> icon_bitmaps(IconHandle icon) = 0;
    // DrawIconEx(DI_NORMAL) at size x size into a cleared bitmap compatible with the screen,
    // read back; nothing when drawing or reading fails.
    virtual std::optional<DibPixels> draw_icon(IconHandle icon, int size) = 0;
    // ExtractIconExW(path, 0, large, small, 1); nullptr when it extracts nothing.
    virtual std::unique_ptr<ExtractedIcons> extract_icons(const std::u16string& path) = 0;
};

} // namespace nimbradock::os

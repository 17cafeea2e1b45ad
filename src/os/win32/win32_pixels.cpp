// Pictures on the real desktop: a window drawn into memory bitmaps with GDI, icons read from
// their bitmaps. Every DC, bitmap and extracted icon is released by its owner on every path;
// icons a window or its class hands out are never destroyed.

#include <optional>

#include "os/win32/gdi_handles.h"
#include "os/win32/handle_cast.h"
#include "os/win32/wide_text.h"
#include "os/win32/win32_desktop.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {
namespace {

// Lets PrintWindow capture windows drawn with DirectComposition (Windows 8.1 and later);
// older headers lack the name.
constexpr UINT kPrintRenderFullContent = 0x00000002;
constexpr std::size_t kBytesPerPixel = 4;

// 32-bit top-down DIB rows: negative height, one plane, no compression.
BITMAPINFO top_down_32(int width, int height)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// GetDIBits of a bitmap that is not selected into any DC; nothing when no line was read.
std::optional<DibPixels> read_bitmap(HDC dc, HBITMAP bitmap, PixelSize size)
{
    if (size.width < 1 || size.height < 1)
        return std::nullopt;
    DibPixels pixels;
    pixels.width = size.width;
    pixels.bgra.assign(
        static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * kBytesPerPixel, 0);
    BITMAPINFO info = top_down_32(size.width, size.height);
    const int lines
        = GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.height), pixels.bgra.data(), &info, DIB_RGB_COLORS);
    if (lines < 1)
        return std::nullopt;
    pixels.lines = lines;
    pixels.bgra.resize(static_cast<std::size_t>(lines) * static_cast<std::size_t>(size.width) * kBytesPerPixel);
    return pixels;
}

class Win32WindowCapture final : public WindowCapture {
public:
    static std::unique_ptr<WindowCapture> create(HWND window, PixelSize window_size, PixelSize destination_size)
    {
        auto capture
            = std::unique_ptr<Win32WindowCapture>(new Win32WindowCapture(window, window_size, destination_size));
        if (!capture->ready())
            return nullptr;
        return capture;
    }

    bool print_window() override { return PrintWindow(m_window, m_full_dc.get(), kPrintRenderFullContent) != FALSE; }

    bool copy_window_dc() override
    {
        return BitBlt(m_full_dc.get(), 0, 0, m_size.width, m_size.height, m_window_dc.get(), 0, 0, SRCCOPY) != FALSE;
    }

    bool stretch(const Rect& crop) override
    {
        if (!m_destination_selection)
            return false;
        SetStretchBltMode(m_destination_dc.get(), HALFTONE);
        SetBrushOrgEx(m_destination_dc.get(), 0, 0, nullptr);
        return StretchBlt(m_destination_dc.get(), 0, 0, m_destination_size.width, m_destination_size.height,
                   m_full_dc.get(), crop.left, crop.top, crop.width(), crop.height(), SRCCOPY)
            != FALSE;
    }

    std::optional<DibPixels> read_pixels() override
    {
        // GetDIBits wants the bitmap out of every DC.
        m_destination_selection.reset();
        return read_bitmap(m_destination_dc.get(), m_destination_bitmap.get(), m_destination_size);
    }

private:
    Win32WindowCapture(HWND window, PixelSize window_size, PixelSize destination_size)
        : m_window(window)
        , m_size(window_size)
        , m_destination_size(destination_size)
        , m_window_dc(WindowDc::of_window(window))
    {
        if (!m_window_dc)
            return;
        m_full_dc.reset(CreateCompatibleDC(m_window_dc.get()));
        m_full_bitmap.reset(CreateCompatibleBitmap(m_window_dc.get(), window_size.width, window_size.height));
        m_destination_dc.reset(CreateCompatibleDC(m_window_dc.get()));
        m_destination_bitmap.reset(
            CreateCompatibleBitmap(m_window_dc.get(), destination_size.width, destination_size.height));
        if (!m_full_dc || !m_full_bitmap || !m_destination_dc || !m_destination_bitmap)
            return;
        m_full_selection.emplace(m_full_dc.get(), m_full_bitmap.get());
        m_destination_selection.emplace(m_destination_dc.get(), m_destination_bitmap.get());
    }

    bool ready() const
    {
        return m_full_selection && m_full_selection->ok() && m_destination_selection && m_destination_selection->ok();
    }

    HWND m_window;
    PixelSize m_size;
    PixelSize m_destination_size;
    // Declared so that selections go first, then bitmaps before their DCs, the window DC last.
    WindowDc m_window_dc;
    MemoryDc m_full_dc;
    UniqueBitmap m_full_bitmap;
    MemoryDc m_destination_dc;
    UniqueBitmap m_destination_bitmap;
    std::optional<Selection> m_full_selection;
    std::optional<Selection> m_destination_selection;
};

class Win32IconBitmaps final : public IconBitmaps {
public:
    explicit Win32IconBitmaps(const ICONINFO& info)
        : m_colour(info.hbmColor)
        , m_mask(info.hbmMask)
    {
    }

    bool has_colour() const override { return m_colour != nullptr; }

    std::optional<PixelSize> colour_size() override
    {
        BITMAP bitmap {};
        if (!m_colour || GetObjectW(m_colour.get(), sizeof bitmap, &bitmap) == 0)
            return std::nullopt;
        return PixelSize { bitmap.bmWidth, bitmap.bmHeight };
    }

    std::optional<DibPixels> read_colour(PixelSize size) override { return read(m_colour.get(), size); }
    std::optional<DibPixels> read_mask(PixelSize size) override { return read(m_mask.get(), size); }

private:
    static std::optional<DibPixels> read(HBITMAP bitmap, PixelSize size)
    {
        if (!bitmap)
            return std::nullopt;
        const WindowDc screen = WindowDc::of_screen();
        if (!screen)
            return std::nullopt;
        const MemoryDc dc(CreateCompatibleDC(screen.get()));
        if (!dc)
            return std::nullopt;
        return read_bitmap(dc.get(), bitmap, size);
    }

    UniqueBitmap m_colour;
    UniqueBitmap m_mask;
};

class Win32ExtractedIcons final : public ExtractedIcons {
public:
    Win32ExtractedIcons(HICON large_icon, HICON small_icon)
        : m_large_icon(large_icon)
        , m_small_icon(small_icon)
    {
    }
    ~Win32ExtractedIcons() override
    {
        if (m_large_icon)
            DestroyIcon(m_large_icon);
        if (m_small_icon)
            DestroyIcon(m_small_icon);
    }
    Win32ExtractedIcons(const Win32ExtractedIcons&) = delete;
    Win32ExtractedIcons& operator=(const Win32ExtractedIcons&) = delete;

    IconHandle large_icon() const override { return to_icon_handle(m_large_icon); }
    IconHandle small_icon() const override { return to_icon_handle(m_small_icon); }

private:
    HICON m_large_icon;
    HICON m_small_icon;
};

} // namespace

std::unique_ptr<WindowCapture> Win32Desktop::begin_window_capture(
    WindowHandle window, PixelSize window_size, PixelSize destination_size)
{
    if (window_size.width < 1 || window_size.height < 1 || destination_size.width < 1 || destination_size.height < 1)
        return nullptr;
    return Win32WindowCapture::create(to_hwnd(window), window_size, destination_size);
}

IconHandle Win32Desktop::class_icon(WindowHandle window, ClassIcon which)
{
    const ULONG_PTR icon = GetClassLongPtrW(to_hwnd(window), which == ClassIcon::Big ? GCLP_HICON : GCLP_HICONSM);
    return static_cast<IconHandle>(static_cast<std::intptr_t>(icon));
}

std::unique_ptr<IconBitmaps> Win32Desktop::icon_bitmaps(IconHandle icon)
{
    ICONINFO info {};
    if (!GetIconInfo(to_hicon(icon), &info))
        return nullptr;
    // From here the two bitmaps belong to the holder, which deletes them.
    return std::make_unique<Win32IconBitmaps>(info);
}

std::optional<DibPixels> Win32Desktop::draw_icon(IconHandle icon, int size)
{
    if (size < 1)
        return std::nullopt;
    const WindowDc screen = WindowDc::of_screen();
    if (!screen)
        return std::nullopt;
    const MemoryDc dc(CreateCompatibleDC(screen.get()));
    const UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), size, size));
    if (!dc || !bitmap)
        return std::nullopt;
    {
        const Selection selected(dc.get(), bitmap.get());
        if (!selected.ok())
            return std::nullopt;
        PatBlt(dc.get(), 0, 0, size, size, BLACKNESS);
        if (!DrawIconEx(dc.get(), 0, 0, to_hicon(icon), size, size, 0, nullptr, DI_NORMAL))
            return std::nullopt;
    }
    return read_bitmap(dc.get(), bitmap.get(), PixelSize { size, size });
}

std::unique_ptr<ExtractedIcons> Win32Desktop::extract_icons(const std::u16string& path)
{
    const std::wstring wide_path = to_wide(path);
    HICON large_icon = nullptr;
    HICON small_icon = nullptr;
    const UINT extracted = ExtractIconExW(wide_path.c_str(), 0, &large_icon, &small_icon, 1);
    // Whatever came out is owned from here, also when the count says nothing did.
    auto icons = std::make_unique<Win32ExtractedIcons>(large_icon, small_icon);
    if (extracted == 0)
        return nullptr;
    return icons;
}

} // namespace nimbradock::os::win32

#pragma once
// Ownership of GDI objects: device contexts, bitmaps and the selection of a bitmap into a DC.
// Each is released on every path when its owner goes away.

#include <memory>
#include <type_traits>

#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

// A memory DC from CreateCompatibleDC, deleted with DeleteDC.
struct MemoryDcDeleter {
    void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;

// A bitmap or other GDI object, deleted with DeleteObject.
struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

// A window's DC (GetWindowDC) or the screen's (GetDC(nullptr)), given back with ReleaseDC.
class WindowDc {
public:
    static WindowDc of_window(HWND window) { return WindowDc(window, GetWindowDC(window)); }
    static WindowDc of_screen() { return WindowDc(nullptr, GetDC(nullptr)); }
    ~WindowDc()
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    WindowDc(WindowDc&& other) noexcept
        : m_window(other.m_window)
        , m_dc(other.m_dc)
    {
        other.m_dc = nullptr;
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    WindowDc& operator=(WindowDc&&) = delete;

    HDC get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    WindowDc(HWND window, HDC dc)
        : m_window(window)
        , m_dc(dc)
    {
    }
    HWND m_window;
    HDC m_dc;
};

// A bitmap selected into a memory DC; the DC's previous object is selected back on the way
// out, so that the bitmap can be deleted. (Selecting a bitmap fails with a null answer;
// HGDI_ERROR is for regions only.)
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object)
        : m_dc(dc)
        , m_previous(SelectObject(dc, object))
    {
    }
    ~Selection()
    {
        if (m_previous)
            SelectObject(m_dc, m_previous);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    bool ok() const { return m_previous != nullptr; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

} // namespace nimbradock::os::win32

#pragma once
// A GDI region owned by the program: deleted with DeleteObject unless it was handed to a window
// (SetWindowRgn gives it to the system).

#include <memory>
#include <type_traits>

#include "os/region.h"
#include "os/win32/gdi_handles.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

using UniqueRegion = std::unique_ptr<std::remove_pointer_t<HRGN>, GdiObjectDeleter>;

class Win32Region final : public Region {
public:
    explicit Win32Region(UniqueRegion region)
        : m_region(std::move(region))
    {
    }
    bool subtract(const Rect& rect) override;
    bool unite(const Rect& rect) override;

    HRGN get() const { return m_region.get(); }
    // The system now owns the region.
    void give_away() { static_cast<void>(m_region.release()); }

private:
    bool combine(const Rect& rect, int mode);

    UniqueRegion m_region;
};

} // namespace nimbradock::os::win32

// The desktop's folder view through the shell's COM interfaces: the shell windows collection
// finds the desktop, its top-level browser gives the active view, and IFolderView moves icons.

// The Windows API first: the shell and COM headers after it need its types.
// clang-format off
#include "os/win32/windows_api.h"
#include <exdisp.h>
#include <oleauto.h>
#include <servprov.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>
// clang-format on

#include <memory>
#include <type_traits>

#include "os/win32/com_ptr.h"
#include "os/win32/win32_desktop.h"

namespace nimbradock::os::win32 {
namespace {

struct CoTaskMemDeleter {
    void operator()(void* memory) const noexcept { CoTaskMemFree(memory); }
};

using UniqueItemId = std::unique_ptr<std::remove_pointer_t<PITEMID_CHILD>, CoTaskMemDeleter>;

class Win32Apartment final : public ComApartment {
public:
    Win32Apartment() = default;
    ~Win32Apartment() override { CoUninitialize(); }
    Win32Apartment(const Win32Apartment&) = delete;
    Win32Apartment& operator=(const Win32Apartment&) = delete;
};

class Win32FolderItem final : public FolderItem {
public:
    explicit Win32FolderItem(UniqueItemId id)
        : m_id(std::move(id))
    {
    }
    PCUITEMID_CHILD id() const { return m_id.get(); }

private:
    UniqueItemId m_id;
};

// A VARIANT cleared on every path.
class Variant {
public:
    Variant() { VariantInit(&m_value); }
    ~Variant() { VariantClear(&m_value); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* get() { return &m_value; }

private:
    VARIANT m_value;
};

class Win32FolderView final : public DesktopFolderView {
public:
    explicit Win32FolderView(ComPtr<IFolderView> view)
        : m_view(std::move(view))
    {
    }

    std::optional<std::uint32_t> current_folder_flags() override
    {
        const auto view2 = m_view.query<IFolderView2>(IID_IFolderView2);
        DWORD flags = 0;
        if (!view2 || FAILED(view2->GetCurrentFolderFlags(&flags)))
            return std::nullopt;
        return flags;
    }

    std::optional<Point> spacing() override
    {
        POINT spacing {};
        if (FAILED(m_view->GetSpacing(&spacing)))
            return std::nullopt;
        return Point { spacing.x, spacing.y };
    }

    std::optional<int> item_count() override
    {
        int count = 0;
        if (FAILED(m_view->ItemCount(SVGIO_ALLVIEW, &count)))
            return std::nullopt;
        return count;
    }

    std::unique_ptr<FolderItem> item(int index) override
    {
        PITEMID_CHILD raw = nullptr;
        const HRESULT result = m_view->Item(index, &raw);
        UniqueItemId id(raw);
        if (FAILED(result) || !id)
            return nullptr;
        return std::make_unique<Win32FolderItem>(std::move(id));
    }

    std::optional<Point> item_position(const FolderItem& item) override
    {
        const auto* folder_item = dynamic_cast<const Win32FolderItem*>(&item);
        POINT position {};
        if (!folder_item || FAILED(m_view->GetItemPosition(folder_item->id(), &position)))
            return std::nullopt;
        return Point { position.x, position.y };
    }

    bool select_and_position_item(const FolderItem& item, Point position, std::uint32_t flags) override
    {
        const auto* folder_item = dynamic_cast<const Win32FolderItem*>(&item);
        if (!folder_item)
            return false;
        PCUITEMID_CHILD ids[] = { folder_item->id() };
        POINT point { position.x, position.y };
        return SUCCEEDED(m_view->SelectAndPositionItems(1, ids, &point, flags));
    }

private:
    ComPtr<IFolderView> m_view;
};

} // namespace

std::unique_ptr<ComApartment> Win32Desktop::enter_com_apartment()
{
    // S_FALSE (already initialised on this thread) also needs its CoUninitialize.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return nullptr;
    return std::make_unique<Win32Apartment>();
}

std::unique_ptr<DesktopFolderView> Win32Desktop::open_desktop_folder_view()
{
    ComPtr<IShellWindows> shell_windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows, shell_windows.put_void())))
        return nullptr;
    Variant desktop_location;
    desktop_location.get()->vt = VT_I4;
    desktop_location.get()->lVal = 0; // CSIDL_DESKTOP
    Variant no_root;
    LONG found_window = 0;
    ComPtr<IDispatch> dispatch;
    if (FAILED(shell_windows->FindWindowSW(
            desktop_location.get(), no_root.get(), SWC_DESKTOP, &found_window, SWFO_NEEDDISPATCH, dispatch.put()))
        || !dispatch)
        return nullptr;
    const auto provider = dispatch.query<IServiceProvider>(IID_IServiceProvider);
    ComPtr<IShellBrowser> browser;
    if (!provider || FAILED(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.put_void()))
        || !browser)
        return nullptr;
    ComPtr<IShellView> shell_view;
    if (FAILED(browser->QueryActiveShellView(shell_view.put())) || !shell_view)
        return nullptr;
    auto folder_view = shell_view.query<IFolderView>(IID_IFolderView);
    if (!folder_view)
        return nullptr;
    return std::make_unique<Win32FolderView>(std::move(folder_view));
}

Point Win32Desktop::virtual_screen_origin()
{
    return Point { GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN) };
}

} // namespace nimbradock::os::win32

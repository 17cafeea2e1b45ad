// The simulated desktop folder view: icons with positions on a grid of the view's spacing, the
// auto-arrange flag, and the COM apartment the real view needs (counted, so tests see it left).

#include <algorithm>
#include <climits>
#include <type_traits>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

class SimApartment final : public ComApartment {
public:
    explicit SimApartment(SimDesktop& desktop)
        : m_desktop(desktop)
    {
    }
    ~SimApartment() override
    {
        m_desktop.mutate([](SimWorld& world) { --world.com_apartments; });
    }
    SimApartment(const SimApartment&) = delete;
    SimApartment& operator=(const SimApartment&) = delete;

private:
    SimDesktop& m_desktop;
};

// An item identifier: the icon's name. Freeing it is counted.
class SimItem final : public FolderItem {
public:
    SimItem(SimDesktop& desktop, std::string name)
        : m_desktop(desktop)
        , m_name(std::move(name))
    {
    }
    ~SimItem() override
    {
        m_desktop.mutate([](SimWorld& world) { --world.live_item_ids; });
    }
    SimItem(const SimItem&) = delete;
    SimItem& operator=(const SimItem&) = delete;

    const std::string& name() const { return m_name; }

private:
    SimDesktop& m_desktop;
    std::string m_name;
};

class SimFolderViewObject final : public DesktopFolderView {
public:
    explicit SimFolderViewObject(SimDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    std::optional<std::uint32_t> current_folder_flags() override
    {
        return read([](SimWorld& world) { return world.folder_view.folder_flags; });
    }
    std::optional<Point> spacing() override
    {
        return read([](SimWorld& world) { return world.folder_view.spacing; });
    }
    std::optional<int> item_count() override
    {
        return read([](SimWorld& world) -> std::optional<int> {
            if (world.folder_view.count_fails)
                return std::nullopt;
            return static_cast<int>(std::min<std::size_t>(world.folder_view.icons.size(), INT_MAX));
        });
    }
    std::unique_ptr<FolderItem> item(int index) override
    {
        auto name = read([index](SimWorld& world) -> std::optional<std::string> {
            const auto& icons = world.folder_view.icons;
            if (index < 0 || static_cast<std::size_t>(index) >= icons.size()
                || icons[static_cast<std::size_t>(index)].unreadable)
                return std::nullopt;
            ++world.live_item_ids;
            return icons[static_cast<std::size_t>(index)].name;
        });
        if (!name)
            return nullptr;
        return std::make_unique<SimItem>(m_desktop, std::move(*name));
    }
    std::optional<Point> item_position(const FolderItem& item) override
    {
        return read([&](SimWorld& world) -> std::optional<Point> {
            const SimDesktopIcon* icon = find(world, item);
            if (!icon || icon->position_unreadable)
                return std::nullopt;
            return icon->position;
        });
    }
    bool select_and_position_item(const FolderItem& item, Point position, std::uint32_t flags) override
    {
        return read([&](SimWorld& world) {
            SimDesktopIcon* icon = find(world, item);
            if (!icon || icon->move_fails || (flags & svsi::kPositionItem) == 0)
                return false;
            icon->position = position;
            world.icon_moves.push_back({ icon->name, position });
            return true;
        });
    }

private:
    template<typename F> std::invoke_result_t<F, SimWorld&> read(F body)
    {
        std::optional<std::invoke_result_t<F, SimWorld&>> result;
        m_desktop.mutate([&](SimWorld& world) { result = body(world); });
        return std::move(*result);
    }

    static SimDesktopIcon* find(SimWorld& world, const FolderItem& item)
    {
        const auto* sim_item = dynamic_cast<const SimItem*>(&item);
        if (!sim_item)
            return nullptr;
        auto found = std::ranges::find(world.folder_view.icons, sim_item->name(), &SimDesktopIcon::name);
        return found == world.folder_view.icons.end() ? nullptr : &*found;
    }

    SimDesktop& m_desktop;
};

} // namespace

std::unique_ptr<ComApartment> SimDesktop::enter_com_apartment()
{
    std::lock_guard lock(m_mutex);
    if (m_world.com_fails)
        return nullptr;
    ++m_world.com_apartments;
    return std::make_unique<SimApartment>(*this);
}

std::unique_ptr<DesktopFolderView> SimDesktop::open_desktop_folder_view()
{
    pass_gate(Calls::FolderView);
    std::lock_guard lock(m_mutex);
    ++m_world.folder_view_opens;
    if (!m_world.folder_view.available)
        return nullptr;
    return std::make_unique<SimFolderViewObject>(*this);
}

Point SimDesktop::virtual_screen_origin()
{
    std::lock_guard lock(m_mutex);
    if (m_world.virtual_screen_origin)
        return *m_world.virtual_screen_origin;
    if (m_world.monitors.empty())
        return Point {};
    Point origin { m_world.monitors.front().rect.left, m_world.monitors.front().rect.top };
    for (const SimMonitor& monitor : m_world.monitors) {
        origin.x = std::min(origin.x, monitor.rect.left);
        origin.y = std::min(origin.y, monitor.rect.top);
    }
    return origin;
}

} // namespace nimbradock::os::sim

// Simulated window regions (rectangle arithmetic on disjoint parts), window-event notices and
// the style change that goes with a region.

#include <algorithm>
#include <utility>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

bool is_empty(const Rect& rect)
{
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

// The parts of `part` outside `cut`, as at most four rectangles.
void add_outside(const Rect& part, const Rect& cut, std::vector<Rect>& out)
{
    if (cut.left >= part.right || part.left >= cut.right || cut.top >= part.bottom || part.top >= cut.bottom) {
        out.push_back(part);
        return;
    }
    if (cut.top > part.top)
        out.push_back({ part.left, part.top, part.right, cut.top });
    if (cut.bottom < part.bottom)
        out.push_back({ part.left, cut.bottom, part.right, part.bottom });
    const std::int32_t top = std::max(part.top, cut.top);
    const std::int32_t bottom = std::min(part.bottom, cut.bottom);
    if (cut.left > part.left)
        out.push_back({ part.left, top, cut.left, bottom });
    if (cut.right < part.right)
        out.push_back({ cut.right, top, part.right, bottom });
}

} // namespace

SimRegion subtract_rect(const SimRegion& region, const Rect& rect)
{
    if (is_empty(rect))
        return region;
    SimRegion result;
    for (const Rect& part : region.parts)
        add_outside(part, rect, result.parts);
    return result;
}

SimRegion unite_rect(const SimRegion& region, const Rect& rect)
{
    if (is_empty(rect))
        return region;
    SimRegion added { { rect } };
    for (const Rect& part : region.parts)
        added = subtract_rect(added, part);
    SimRegion result = region;
    result.parts.insert(result.parts.end(), added.parts.begin(), added.parts.end());
    return result;
}

RegionBox region_box(const SimRegion& region)
{
    if (region.parts.empty())
        return { RegionKind::Null, Rect {} };
    Rect box = region.parts.front();
    std::int64_t area = 0;
    for (const Rect& part : region.parts) {
        box.left = std::min(box.left, part.left);
        box.top = std::min(box.top, part.top);
        box.right = std::max(box.right, part.right);
        box.bottom = std::max(box.bottom, part.bottom);
        area += std::int64_t { part.width() } * part.height();
    }
    const std::int64_t box_area = std::int64_t { box.width() } * box.height();
    return { area == box_area ? RegionKind::Simple : RegionKind::Complex, box };
}

bool region_contains(const SimRegion& region, std::int32_t x, std::int32_t y)
{
    return std::ranges::any_of(region.parts,
        [&](const Rect& part) { return part.left <= x && x < part.right && part.top <= y && y < part.bottom; });
}

// A region handle of the simulated desktop. It counts itself among the world's live regions
// until it is deleted or given to a window.
class SimRegionObject final : public Region {
public:
    SimRegionObject(SimDesktop& desktop, SimRegion shape)
        : m_desktop(desktop)
        , m_shape(std::move(shape))
    {
    }
    ~SimRegionObject() override
    {
        if (!m_given_away)
            m_desktop.mutate([](SimWorld& world) { --world.live_regions; });
    }
    bool subtract(const Rect& rect) override
    {
        m_shape = subtract_rect(m_shape, rect);
        return true;
    }
    bool unite(const Rect& rect) override
    {
        m_shape = unite_rect(m_shape, rect);
        return true;
    }

    const SimRegion& shape() const { return m_shape; }
    void give_away() { m_given_away = true; }

private:
    SimDesktop& m_desktop;
    SimRegion m_shape;
    bool m_given_away = false;
};

std::unique_ptr<Region> SimDesktop::create_rect_region(const Rect& rect)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_world.region_creation_fails)
            return nullptr;
        ++m_world.live_regions;
    }
    // CreateRectRgn puts the corners in order itself.
    const Rect ordered { std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
        std::max(rect.left, rect.right), std::max(rect.top, rect.bottom) };
    return std::make_unique<SimRegionObject>(*this, is_empty(ordered) ? SimRegion {} : SimRegion { { ordered } });
}

bool SimDesktop::set_window_region(WindowHandle window, std::unique_ptr<Region> region, Redraw)
{
    auto* object = dynamic_cast<SimRegionObject*>(region.get());
    if (!object)
        return false;
    std::unique_lock lock(m_mutex);
    SimWindow* found = m_world.find(window);
    if (!found || found->region_fails)
        return false;
    found->region = object->shape();
    ++found->region_sets;
    object->give_away();
    --m_world.live_regions;
    tell_follower(lock, window);
    return true;
}

RegionBox SimDesktop::window_region_box(WindowHandle window)
{
    return with_window(
        window, RegionBox {}, [](const SimWindow& w) { return w.region ? region_box(*w.region) : RegionBox {}; });
}

void SimDesktop::notify_win_event(std::uint32_t event, WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    m_world.win_events.push_back({ event, window });
}

bool SimDesktop::set_window_style(WindowHandle window, std::uint32_t bits)
{
    std::lock_guard lock(m_mutex);
    SimWindow* found = m_world.find(window);
    if (!found)
        return false;
    // The visible, minimised and maximised bits are the window's state, not stored style.
    found->style = bits & ~(style::kVisible | style::kMinimize | style::kMaximize | style::kChild);
    found->visible = (bits & style::kVisible) != 0;
    return true;
}

} // namespace nimbradock::os::sim

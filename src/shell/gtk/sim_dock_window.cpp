#include "shell/gtk/sim_dock_window.h"

#include <algorithm>
#include <mutex>

#include "shell/gtk/main_thread.h"
#include "shell/window_table.h"

namespace nimbradock::shell::gtk {
namespace {

constexpr os::WindowHandle kFirstHandle = 0xD0C000;
constexpr std::uint32_t kPopupStyle = 0x80000000; // WS_POPUP: no caption, no border

struct RegionDestroy {
    void operator()(cairo_region_t* region) const noexcept { cairo_region_destroy(region); }
};

int scale_of(GtkWindow* window)
{
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

// Physical pixels of the simulated desktop to the toolkit's logical pixels.
int logical(std::int32_t physical, int scale)
{
    return physical / scale;
}

} // namespace

// What the follower reaches from any thread: the GTK window, while this object lives.
struct SimDockWindow::Target {
    std::mutex mutex;
    DockWindow* dock = nullptr; // null once following stopped

    void apply(const os::sim::SimDesktop::Placement& placement)
    {
        std::lock_guard lock(mutex);
        GtkWindow* window = dock ? dock->window() : nullptr;
        if (!window)
            return;
        const int scale = scale_of(window);
        if (placement.rect) {
            const os::Rect& rect = *placement.rect;
            gtk_window_move(window, logical(rect.left, scale), logical(rect.top, scale));
            gtk_window_resize(
                window, std::max(1, logical(rect.width(), scale)), std::max(1, logical(rect.height(), scale)));
        }
        GtkWidget* widget = GTK_WIDGET(window);
        gtk_widget_realize(widget);
        GdkWindow* surface = gtk_widget_get_window(widget);
        if (!surface)
            return;
        // The region, measured from the window's top-left corner, is what shows and what takes
        // clicks; no region is the whole window.
        std::unique_ptr<cairo_region_t, RegionDestroy> shape;
        if (placement.region) {
            shape.reset(cairo_region_create());
            for (const os::Rect& part : placement.region->parts) {
                const cairo_rectangle_int_t rect { logical(part.left, scale), logical(part.top, scale),
                    logical(part.width(), scale), logical(part.height(), scale) };
                cairo_region_union_rectangle(shape.get(), &rect);
            }
        }
        gdk_window_shape_combine_region(surface, shape.get(), 0, 0);
        gdk_window_input_shape_combine_region(surface, shape.get(), 0, 0);
    }
};

SimDockWindow::SimDockWindow(os::sim::SimDesktop& desktop, DockWindow& dock)
    : m_desktop(desktop)
    , m_target(std::make_shared<Target>())
{
    m_target->dock = &dock;
    const WindowTableEntry& entry = kWindowTable.front();
    const int scale = dock.window() ? scale_of(dock.window()) : 1;
    desktop.mutate([&](os::sim::SimWorld& world) {
        m_handle = kFirstHandle;
        while (world.find(m_handle))
            ++m_handle;
        os::sim::SimWindow window;
        window.handle = m_handle;
        window.title = u"NimbraDock";
        window.class_name = u"NimbraDockWindow";
        window.process_id = world.own_process_id;
        window.thread_id = world.own_thread_id;
        window.visible = false;
        window.style = kPopupStyle;
        window.dpi = os::kBaseDpi * static_cast<std::uint32_t>(scale);
        window.rect = os::Rect { 0, 0, entry.width * scale, entry.height * scale };
        window.normal_rect = *window.rect;
        world.windows.insert(world.windows.begin(), window);
    });
    // Placements arrive on whichever thread placed the window (commands, delayed refits); the
    // toolkit is only touched on the main thread.
    std::weak_ptr<Target> target = m_target;
    desktop.follow_window(m_handle, [target](const os::sim::SimDesktop::Placement& placement) {
        run_on_main_thread([target, placement] {
            if (auto alive = target.lock())
                alive->apply(placement);
        });
    });
}

SimDockWindow::~SimDockWindow()
{
    m_desktop.follow_window(m_handle, {});
    std::lock_guard lock(m_target->mutex);
    m_target->dock = nullptr;
}

void SimDockWindow::shown()
{
    m_desktop.mutate([this](os::sim::SimWorld& world) {
        if (os::sim::SimWindow* window = world.find(m_handle))
            window->visible = true;
    });
}

} // namespace nimbradock::shell::gtk

// Discovery asks the desktop only window queries and process questions: this test gives it a
// small hand-written desktop that has those two roles and no other, and checks the listing that
// comes out of it (order, duplicates, the rules that drop windows, the frame host's hosted
// program and the elevation barrier).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/processes.h"
#include "os/window_queries.h"
#include "window_model/discovery.h"

namespace nimbradock::wm {
namespace {

// One window as the fake desktop reports it; the defaults describe a visible, uncloaked, unowned
// 800 x 600 application window.
struct FakeWindow {
    std::u16string title;
    std::u16string class_name = u"AppClass";
    os::ProcessId pid = 0;
    std::uint32_t style = os::style::kVisible;
    std::uint32_t ex_style = 0;
    os::WindowHandle owner = os::kNoWindow;
    std::uint32_t cloaked = 0;
    bool visible = true;
    bool iconic = false;
    bool zoomed = false;
    os::Rect rect { 0, 0, 800, 600 };
    std::map<std::u16string, os::WindowHandle> children; // by class
};

struct FakeProcess {
    std::optional<std::u16string> image;
    std::uint32_t integrity = os::integrity::kMedium;
};

// Answers from its own copy of a FakeProcess. The module base name is always unknown, so a process
// name can only come from the full image path.
class FakeOpenedProcess final : public os::Process {
public:
    explicit FakeOpenedProcess(FakeProcess process)
        : m_process(std::move(process))
    {
    }
    std::optional<std::u16string> full_image_name() override { return m_process.image; }
    std::optional<std::u16string> module_base_name() override { return std::nullopt; }
    std::optional<std::uint32_t> token_elevation() override
    {
        // Any integrity above medium counts as elevated, which is how process 11, at high
        // integrity, shows as elevated.
        return m_process.integrity > os::integrity::kMedium ? 1u : 0u;
    }
    std::optional<std::uint32_t> token_integrity_level() override { return m_process.integrity; }

private:
    FakeProcess m_process;
};

// The two roles discovery uses, and nothing else.
class QueriesAndProcesses final : public os::WindowQueries, public os::Processes {
public:
    std::vector<os::WindowHandle> z_order; // front to back, duplicates allowed
    std::map<os::WindowHandle, FakeWindow> windows;
    // Pids for handles that are not in windows, such as a frame's hosted child; window_process_id
    // looks these up first.
    std::map<os::WindowHandle, os::ProcessId> child_pids;
    std::map<os::ProcessId, FakeProcess> processes;
    os::WindowHandle foreground = os::kNoWindow;
    os::ProcessId own_pid = 4200;

    // Returned as given, duplicates and unknown handles included, so discovery has to drop them
    // itself.
    std::vector<os::WindowHandle> enum_windows() override { return z_order; }
    bool is_window(os::WindowHandle window) override { return windows.contains(window); }
    bool is_window_visible(os::WindowHandle window) override { return find(window) && find(window)->visible; }
    std::uint32_t window_style(os::WindowHandle window) override { return find(window) ? find(window)->style : 0; }
    std::uint32_t window_ex_style(os::WindowHandle window) override
    {
        return find(window) ? find(window)->ex_style : 0;
    }
    int window_text_length(os::WindowHandle window) override
    {
        return find(window) ? static_cast<int>(find(window)->title.size()) : 0;
    }
    // Like a buffer that needs room for a terminator, at most buffer_units - 1 units come back; an
    // empty title reads as no text at all.
    std::optional<std::u16string> window_text(os::WindowHandle window, int buffer_units) override
    {
        if (!find(window) || buffer_units <= 1 || find(window)->title.empty())
            return std::nullopt;
        return find(window)->title.substr(0, static_cast<std::size_t>(buffer_units - 1));
    }
    std::optional<std::u16string> class_name(os::WindowHandle window) override
    {
        if (!find(window))
            return std::nullopt;
        return find(window)->class_name;
    }
    os::WindowHandle owner(os::WindowHandle window) override { return find(window) ? find(window)->owner : 0; }
    std::optional<std::uint32_t> cloaked(os::WindowHandle window) override
    {
        if (!find(window))
            return std::nullopt;
        return find(window)->cloaked;
    }
    bool is_iconic(os::WindowHandle window) override { return find(window) && find(window)->iconic; }
    bool is_zoomed(os::WindowHandle window) override { return find(window) && find(window)->zoomed; }
    std::optional<os::Rect> window_rect(os::WindowHandle window) override
    {
        if (!find(window))
            return std::nullopt;
        return find(window)->rect;
    }
    // Children are matched by exact class name; a missing parent or class gives kNoWindow.
    os::WindowHandle find_child_window(os::WindowHandle parent, const std::u16string& class_name) override
    {
        const FakeWindow* found = find(parent);
        if (!found)
            return os::kNoWindow;
        const auto child = found->children.find(class_name);
        return child == found->children.end() ? os::kNoWindow : child->second;
    }
    os::WindowHandle foreground_window() override { return foreground; }

    // Because the child table is checked first, handle 60 resolves to process 15 even though it
    // has no window entry.
    os::ProcessId window_process_id(os::WindowHandle window) override
    {
        if (const auto child = child_pids.find(window); child != child_pids.end())
            return child->second;
        return find(window) ? find(window)->pid : 0;
    }
    os::ProcessId current_process_id() override { return own_pid; }
    // Unknown pids give null, so discovery sees such a process as unopenable.
    std::unique_ptr<os::Process> open_process(os::ProcessId pid) override
    {
        const auto found = processes.find(pid);
        if (found == processes.end())
            return nullptr;
        return std::make_unique<FakeOpenedProcess>(found->second);
    }
    // The dock runs unelevated at medium integrity, the level other processes are compared with.
    std::optional<std::uint32_t> own_token_elevation() override { return 0u; }
    std::optional<std::uint32_t> own_token_integrity_level() override { return os::integrity::kMedium; }
    std::optional<std::u16string> own_executable_path() override
    {
        return u"C:\\Program Files\\NimbraDock\\nimbradock.exe";
    }

private:
    FakeWindow* find(os::WindowHandle window)
    {
        const auto found = windows.find(window);
        return found == windows.end() ? nullptr : &found->second;
    }
};

// Windows 1 to 9 each exercise one rule; the z-order lists window 1 twice and ends with 999, which
// has no window entry.
QueriesAndProcesses a_desktop()
{
    QueriesAndProcesses desktop;
    desktop.processes[10] = { u"C:\\Windows\\notepad.exe", os::integrity::kMedium };
    desktop.processes[11] = { u"C:\\Tools\\admin.exe", os::integrity::kHigh };
    desktop.processes[14] = { u"C:\\Windows\\System32\\ApplicationFrameHost.exe", os::integrity::kMedium };
    desktop.processes[15] = { u"C:\\Program Files\\WindowsApps\\Calc\\CalculatorApp.exe", os::integrity::kMedium };
    desktop.processes[4200] = { u"C:\\Program Files\\NimbraDock\\nimbradock.exe", os::integrity::kMedium };

    const auto window = [&desktop](os::WindowHandle handle, std::u16string title, os::ProcessId pid) -> FakeWindow& {
        FakeWindow& made = desktop.windows[handle];
        made.title = std::move(title);
        made.pid = pid;
        return made;
    };
    window(1, u"Notes", 10);
    window(2, u"Admin console", 11).iconic = true;
    window(3, u"Palette", 10).ex_style = os::ex_style::kToolWindow;
    window(4, u"Elsewhere", 10).cloaked = 2;
    window(5, u"The dock", 4200);
    FakeWindow& frame = window(6, u"Calculator", 14);
    frame.class_name = u"ApplicationFrameWindow";
    frame.zoomed = true;
    // The frame host's window 6 holds a CoreWindow child, handle 60, whose pid 15 belongs to the
    // hosted calculator process.
    frame.children[u"Windows.UI.Core.CoreWindow"] = 60;
    window(7, u"Dialog", 10).owner = 1;
    // A title made only of spaces counts as untitled.
    window(8, u"   ", 10);
    window(9, u"Tiny", 10).rect = { 0, 0, 50, 50 };
    desktop.child_pids[60] = 15;
    // Front to back, only 1, 6 and 2 pass the rules, and window 1 is kept at its first position.
    desktop.z_order = { 5, 3, 1, 4, 6, 1, 7, 2, 8, 9, 999 };
    desktop.foreground = 6;
    return desktop;
}

TEST(DiscoveryOnItsRoles, ListsTheApplicationWindowsFrontToBackOnce)
{
    QueriesAndProcesses desktop = a_desktop();
    Discovery discovery(desktop, desktop);
    EXPECT_EQ(discovery.list_app_windows(), (std::vector<os::WindowHandle> { 1, 6, 2 }))
        << "the tool window, the cloaked, owned, untitled, tiny and unknown windows and the dock's own are left "
           "out; window 1 comes once";
}

TEST(DiscoveryOnItsRoles, DescribesTheWindowsAsTheDesktopGivesThem)
{
    QueriesAndProcesses desktop = a_desktop();
    Discovery discovery(desktop, desktop);
    NoWindowPictures pictures;
    // WithThumbnail::No with NoWindowPictures keeps pictures out of the records, which come back
    // in listing order.
    const auto records = discovery.get_windows(WithThumbnail::No, pictures);
    ASSERT_EQ(records.size(), 3u);

    EXPECT_EQ(records[0].title, "Notes");
    EXPECT_EQ(records[0].process_name, "notepad.exe");
    EXPECT_EQ(records[0].exe_path, "C:\\Windows\\notepad.exe");
    EXPECT_FALSE(records[0].is_active);
    EXPECT_FALSE(records[0].is_elevated);

    EXPECT_EQ(records[1].title, "Calculator");
    EXPECT_EQ(records[1].process_name, "CalculatorApp.exe") << "the frame host shows the program it hosts";
    EXPECT_TRUE(records[1].is_active);
    EXPECT_TRUE(records[1].is_maximized);

    EXPECT_EQ(records[2].title, "Admin console");
    EXPECT_TRUE(records[2].is_minimized);
    EXPECT_TRUE(records[2].is_elevated) << "a higher integrity level than the dock's";
}

TEST(DiscoveryOnItsRoles, AWindowThatGoesAwayIsNotDescribed)
{
    QueriesAndProcesses desktop = a_desktop();
    Discovery discovery(desktop, desktop);
    ASSERT_TRUE(discovery.describe_window(1));
    // After the erase, is_window and every query for handle 1 fail, so the window must drop out of
    // both describe_window and the listing.
    desktop.windows.erase(1);
    EXPECT_FALSE(discovery.describe_window(1));
    EXPECT_EQ(discovery.list_app_windows(), (std::vector<os::WindowHandle> { 6, 2 }));
}

} // namespace
} // namespace nimbradock::wm

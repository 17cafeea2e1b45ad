#pragma once
// The window watcher: polls the list of application windows, announces windows that appeared
// and went in "os-windows-changed", and sends each announced window once more, built afresh,
// about 1.4 s later in "os-windows-refreshed".
//
// A window must be seen on two polls before it is announced, and a window that still exists
// but left the list is reported gone only after a grace period: both keep short-lived and
// flickering windows out of the dock. All state belongs to the thread that polls.

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "os/clock.h"
#include "window_model/discovery.h"

namespace nimbradock::wm {

inline constexpr std::string_view kWindowsChangedEvent = "os-windows-changed";
inline constexpr std::string_view kWindowsRefreshedEvent = "os-windows-refreshed";

class WindowWatcher {
public:
    using Emit = std::function<void(std::string_view event, const nlohmann::ordered_json& payload)>;

    static constexpr std::chrono::milliseconds kPollInterval { 450 };
    // Seen this long (so on two polls) before it is announced.
    static constexpr std::chrono::milliseconds kAnnounceAfter { 400 };
    // Missing from the list this long, while it still exists, before it is reported gone.
    static constexpr std::chrono::milliseconds kGoneGrace { 900 };
    static constexpr std::chrono::milliseconds kRefreshAfter { 1400 };

    // Polls on `clock`: the desktop's clock, so that a simulated desktop runs in no real time.
    WindowWatcher(Discovery& discovery, WindowPictures& pictures, os::Clock& clock, Emit emit);

    // Takes the windows that exist now as known, without announcing them: the view fetches
    // the first list itself.
    void start();
    // One poll, without the sleep before it.
    void poll_once();
    // start(), then a poll every kPollInterval for as long as `keep_going` says so and `stop`
    // is not requested; a stop request ends the wait between polls at once.
    void run(const std::function<bool()>& keep_going, const std::stop_token& stop = {});

    const std::set<WindowHandle>& known() const { return m_known; }

private:
    struct Refresh {
        WindowHandle window;
        os::TimePoint due;
    };

    std::vector<WindowHandle> take_new_windows(const std::vector<WindowHandle>& current, os::TimePoint now);
    std::vector<WindowHandle> take_gone_windows(const std::set<WindowHandle>& current, os::TimePoint now);
    // Records for the windows, in order; with `forget_failed`, windows without one leave the
    // known set so that they are found again later.
    std::vector<WindowInfo> build_records(const std::vector<WindowHandle>& windows, bool forget_failed);
    void refresh_due_windows();
    void send(std::string_view event, const nlohmann::ordered_json& payload);

    Discovery& m_discovery;
    os::WindowQueries& m_queries;
    os::Clock& m_clock;
    WindowPictures& m_pictures;
    Emit m_emit;
    std::set<WindowHandle> m_known;
    std::map<WindowHandle, os::TimePoint> m_first_seen;
    std::map<WindowHandle, os::TimePoint> m_missing_since;
    std::vector<Refresh> m_refresh_queue;
};

} // namespace nimbradock::wm

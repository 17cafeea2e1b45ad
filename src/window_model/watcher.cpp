#include "window_model/watcher.h"

#include <algorithm>

namespace nimbradock::wm {
namespace {

// Time between two readings of the monotonic clock; a reading earlier than the stored one
// counts as no time elapsed.
os::Duration elapsed(os::TimePoint since, os::TimePoint now)
{
    return now > since ? now - since : os::Duration::zero();
}

template<typename Map, typename Keep> void keep_only(Map& map, Keep keep)
{
    std::erase_if(map, [&](const auto& entry) { return !keep(entry.first); });
}

nlohmann::ordered_json records_json(const std::vector<WindowInfo>& records)
{
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const WindowInfo& record : records)
        items.push_back(to_json(record));
    return items;
}

} // namespace

WindowWatcher::WindowWatcher(Discovery& discovery, WindowPictures& pictures, os::Clock& clock, Emit emit)
    : m_discovery(discovery)
    , m_queries(discovery.queries())
    , m_clock(clock)
    , m_pictures(pictures)
    , m_emit(std::move(emit))
{
}

void WindowWatcher::send(std::string_view event, const nlohmann::ordered_json& payload)
{
    // An event that cannot be delivered is dropped; the poll goes on.
    try {
        m_emit(event, payload);
    } catch (...) {
    }
}

void WindowWatcher::start()
{
    const auto windows = m_discovery.list_app_windows();
    m_known = std::set<WindowHandle>(windows.begin(), windows.end());
}

void WindowWatcher::run(const std::function<bool()>& keep_going, const std::stop_token& stop)
{
    start();
    while (keep_going()) {
        if (!m_clock.sleep_for(kPollInterval, stop))
            return;
        poll_once();
    }
}

void WindowWatcher::poll_once()
{
    const os::TimePoint now = m_clock.now();
    const std::vector<WindowHandle> current = m_discovery.list_app_windows();
    const std::set<WindowHandle> current_set(current.begin(), current.end());

    keep_only(m_first_seen, [&](WindowHandle w) { return current_set.contains(w) && !m_known.contains(w); });
    keep_only(m_missing_since, [&](WindowHandle w) { return m_known.contains(w) && !current_set.contains(w); });

    const std::vector<WindowHandle> added = take_new_windows(current, now);
    const std::vector<WindowHandle> removed = take_gone_windows(current_set, now);
    for (const WindowHandle window : removed) {
        m_known.erase(window);
        m_missing_since.erase(window);
    }

    const std::vector<WindowInfo> records = build_records(added, true);
    if (!records.empty() || !removed.empty()) {
        const os::TimePoint due = m_clock.now() + kRefreshAfter;
        for (const WindowInfo& record : records)
            m_refresh_queue.push_back({ record.hwnd, due });
        nlohmann::ordered_json payload;
        payload["live_hwnds"] = m_known;
        payload["added_items"] = records_json(records);
        send(kWindowsChangedEvent, payload);
    }
    refresh_due_windows();
}

std::vector<WindowHandle> WindowWatcher::take_new_windows(const std::vector<WindowHandle>& current, os::TimePoint now)
{
    std::vector<WindowHandle> added;
    for (const WindowHandle window : current) {
        if (m_known.contains(window))
            continue;
        const os::TimePoint first_seen = m_first_seen.try_emplace(window, now).first->second;
        if (elapsed(first_seen, now) >= kAnnounceAfter) {
            m_first_seen.erase(window);
            m_known.insert(window);
            added.push_back(window);
        }
    }
    return added;
}

std::vector<WindowHandle> WindowWatcher::take_gone_windows(const std::set<WindowHandle>& current, os::TimePoint now)
{
    std::vector<WindowHandle> removed;
    for (const WindowHandle window : m_known) {
        if (current.contains(window))
            continue;
        // A destroyed window is gone at once; one that only left the list (hidden, cloaked,
        // retitled) gets the grace period, in case it comes back.
        if (window > 0 && m_queries.is_window(window)) {
            const os::TimePoint since = m_missing_since.try_emplace(window, now).first->second;
            if (elapsed(since, now) < kGoneGrace)
                continue;
        }
        removed.push_back(window);
    }
    return removed;
}

std::vector<WindowInfo> WindowWatcher::build_records(const std::vector<WindowHandle>& windows, bool forget_failed)
{
    std::vector<WindowInfo> records;
    if (windows.empty())
        return records;
    const WindowHandle foreground = m_queries.foreground_window();
    std::set<WindowHandle> asked;
    std::set<WindowHandle> recorded;
    for (const WindowHandle window : windows) {
        if (window > 0 && asked.insert(window).second) {
            if (auto description = m_discovery.describe_window(window)) {
                records.push_back(
                    m_discovery.build_window_info(*description, window, foreground, WithThumbnail::Yes, m_pictures));
                recorded.insert(window);
            }
        }
        if (forget_failed && !recorded.contains(window))
            m_known.erase(window);
    }
    return records;
}

void WindowWatcher::refresh_due_windows()
{
    if (m_refresh_queue.empty())
        return;
    const os::TimePoint now = m_clock.now();
    std::vector<WindowHandle> due;
    std::vector<Refresh> waiting;
    for (const Refresh& refresh : m_refresh_queue) {
        if (!m_known.contains(refresh.window))
            continue;
        if (refresh.due > now)
            waiting.push_back(refresh);
        else if (std::ranges::find(due, refresh.window) == due.end())
            due.push_back(refresh.window);
    }
    m_refresh_queue = std::move(waiting);
    const std::vector<WindowInfo> records = build_records(due, false);
    if (records.empty())
        return;
    nlohmann::ordered_json payload;
    payload["items"] = records_json(records);
    send(kWindowsRefreshedEvent, payload);
}

} // namespace nimbradock::wm

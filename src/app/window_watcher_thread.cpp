#include "app/window_watcher_thread.h"

namespace nimbradock {

wm::WindowWatcher::Emit watcher_emit(EventEmitter& events)
{
    return [&events](std::string_view event, const nlohmann::ordered_json& payload) { events.emit(event, payload); };
}

WatcherThread::WatcherThread(AppContext& app)
    : m_watcher(app.windows.discovery, app.windows.capture, app.windows.desktop.clock, watcher_emit(app.events))
    , m_thread([this](std::stop_token stop) { m_watcher.run([&stop] { return !stop.stop_requested(); }, stop); })
{
}

WatcherThread::~WatcherThread()
{
    m_thread.request_stop();
}

std::unique_ptr<WatcherThread> start_window_watcher(AppContext& app)
{
    return std::make_unique<WatcherThread>(app);
}

} // namespace nimbradock

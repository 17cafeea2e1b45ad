#pragma once
// Events travel from the native core to whoever listens: the page, a CLI listener or a test.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace nimbradock {

class EventEmitter {
public:
    virtual ~EventEmitter() = default;
    // May be called from any thread.
    virtual void emit(std::string_view event, const nlohmann::ordered_json& payload) = 0;
};

// Hands every event to a callback (the CLI's line printer, tests).
class CallbackEmitter final : public EventEmitter {
public:
    using Callback = std::function<void(std::string_view, const nlohmann::ordered_json&)>;
    explicit CallbackEmitter(Callback callback)
        : m_callback(std::move(callback))
    {
    }
    void emit(std::string_view event, const nlohmann::ordered_json& payload) override
    {
        std::lock_guard lock(m_mutex);
        m_callback(event, payload);
    }

private:
    std::mutex m_mutex;
    Callback m_callback;
};

} // namespace nimbradock

#pragma once
// The one command handler: matches the name against the command table, decodes the arguments,
// runs the body on the main thread or the worker pool, and delivers the result or error text.
// Bodies are bound by the modules that own them; each captures the context it works with.

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "channel/command_table.h"
#include "channel/executor.h"

namespace nimbradock {

using CommandResult = std::expected<Json, std::string>;
using CommandBody = std::function<CommandResult(const Args&)>;

class Dispatcher {
public:
    using Reply = std::function<void(CommandResult)>;
    // A body that answers through `reply`, now or later from a thread of its own (the updater's).
    using LaterBody = std::function<void(const Args&, Reply)>;

    // Worker commands run on `executor`'s worker pool.
    explicit Dispatcher(Executor& executor);

    // Gives a command of the table its body. Commands without one answer "NAME needs WHAT" when
    // the table says what they need (a shell's or the simulated desktop's rows), else "not
    // implemented: NAME".
    void bind(std::string_view name, CommandBody body);
    void bind_later(std::string_view name, LaterBody body);
    // Binds a body that works with `context`, which must outlive the dispatcher.
    template<typename Context>
    void bind(std::string_view name, CommandResult (*body)(const Args&, Context&), Context& context)
    {
        bind(name, [body, &context](const Args& args) { return body(args, context); });
    }
    bool is_bound(std::string_view name) const;

    // Called on the main thread. Main commands reply before this returns; worker commands reply
    // later from a worker thread (the caller marshals the reply where it needs it). The arguments
    // are moved along to the worker, never copied.
    void dispatch(std::string_view name, Json args, Reply reply);

    // Dispatches and waits for the reply. For callers that are not the GUI's main thread.
    CommandResult call(std::string_view name, Json args);

private:
    void run(const CommandEntry& command, const Json& args, const Reply& reply) noexcept;

    Executor& m_executor;
    std::map<std::string, LaterBody, std::less<>> m_bodies;
};

// The failure the shell gives for a name outside the table.
std::string unknown_command_error(std::string_view name);

} // namespace nimbradock

#pragma once
// The one command handler: matches the name against the command table, decodes the arguments,
// runs the body on the main thread or the worker pool, and delivers the result or error text.

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lib/app_context.h"
#include "lib/command_table.h"

namespace nimbradock {

using CommandResult = std::expected<Json, std::string>;
using CommandBody = std::function<CommandResult(const Args&, AppContext&)>;

class Dispatcher {
public:
    using Reply = std::function<void(CommandResult)>;

    explicit Dispatcher(AppContext& app);

    // Gives a command of the table its body. Commands without one answer "not implemented: NAME".
    void bind(std::string_view name, CommandBody body);

    // Called on the main thread. Main commands reply before this returns; worker commands reply
    // later from a worker thread (the caller marshals the reply where it needs it).
    void dispatch(std::string_view name, const Json& args, Reply reply);

    // Dispatches and waits for the reply. For callers that are not the GUI's main thread.
    CommandResult call(std::string_view name, const Json& args);

    AppContext& app() { return m_app; }

private:
    CommandResult run(const CommandSpec& command, const Json& args) noexcept;

    AppContext& m_app;
    std::map<std::string, CommandBody, std::less<>> m_bodies;
};

// The failure the shell gives for a name outside the table.
std::string unknown_command_error(std::string_view name);

// Binds every command body that exists so far.
void bind_all_commands(Dispatcher& dispatcher);

}  // namespace nimbradock

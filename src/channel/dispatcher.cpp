#include "channel/dispatcher.h"

#include <atomic>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>

namespace nimbradock {

std::string unknown_command_error(std::string_view name)
{
    return "command " + std::string(name) + " not found";
}

Dispatcher::Dispatcher(Executor& executor)
    : m_executor(executor)
{
}

void Dispatcher::bind(std::string_view name, CommandBody body)
{
    bind_later(name, [body = std::move(body)](const Args& args, const Reply& reply) { reply(body(args)); });
}

void Dispatcher::bind_later(std::string_view name, LaterBody body)
{
    if (!find_command(name))
        throw std::logic_error("binding a command that is not in the table: " + std::string(name));
    m_bodies[std::string(name)] = std::move(body);
}

bool Dispatcher::is_bound(std::string_view name) const
{
    return m_bodies.contains(name);
}

namespace {

std::string missing_body_error(const CommandEntry& command)
{
    if (!command.needs.empty())
        return std::string(command.name) + " needs " + std::string(command.needs);
    return "not implemented: " + std::string(command.name);
}

} // namespace

void Dispatcher::run(const CommandEntry& command, const Json& args, const Reply& reply) noexcept
{
    // A body that throws after it answered has answered; one that throws before gets the failure
    // as its answer, so every command is answered exactly once.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    Reply once = [answered, reply](CommandResult result) {
        *answered = true;
        reply(std::move(result));
    };
    auto fail = [&](std::string text) {
        if (!*answered)
            once(std::unexpected(std::move(text)));
    };
    try {
        auto decoded = decode_args(command.name, command.args, args);
        if (!decoded)
            return fail(decoded.error());
        auto body = m_bodies.find(command.name);
        if (body == m_bodies.end())
            return fail(missing_body_error(command));
        body->second(*decoded, once);
    } catch (const std::exception& error) {
        fail(std::string("command ") + std::string(command.name) + " failed: " + error.what());
    } catch (...) {
        fail(std::string("command ") + std::string(command.name) + " failed");
    }
}

void Dispatcher::dispatch(std::string_view name, Json args, Reply reply)
{
    const CommandEntry* entry = find_command(name);
    if (!entry) {
        reply(std::unexpected(unknown_command_error(name)));
        return;
    }
    if (entry->runs == Runs::Main) {
        run(*entry, args, reply);
        return;
    }
    m_executor.spawn([this, entry, args = std::move(args), reply = std::move(reply)] { run(*entry, args, reply); });
}

CommandResult Dispatcher::call(std::string_view name, Json args)
{
    auto done = std::make_shared<std::promise<CommandResult>>();
    auto result = done->get_future();
    dispatch(name, std::move(args), [done](CommandResult value) { done->set_value(std::move(value)); });
    return result.get();
}

} // namespace nimbradock

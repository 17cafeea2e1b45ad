#include "channel/dispatcher.h"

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
    if (!find_command(name))
        throw std::logic_error("binding a command that is not in the table: " + std::string(name));
    m_bodies[std::string(name)] = std::move(body);
}

bool Dispatcher::is_bound(std::string_view name) const
{
    return m_bodies.contains(name);
}

CommandResult Dispatcher::run(const CommandEntry& command, const Json& args) noexcept
{
    try {
        auto decoded = decode_args(command.name, command.args, args);
        if (!decoded)
            return std::unexpected(decoded.error());
        auto body = m_bodies.find(command.name);
        if (body == m_bodies.end())
            return std::unexpected("not implemented: " + std::string(command.name));
        return body->second(*decoded);
    } catch (const std::exception& error) {
        return std::unexpected(std::string("command ") + std::string(command.name) + " failed: " + error.what());
    } catch (...) {
        return std::unexpected(std::string("command ") + std::string(command.name) + " failed");
    }
}

void Dispatcher::dispatch(std::string_view name, const Json& args, Reply reply)
{
    const CommandEntry* entry = find_command(name);
    if (!entry) {
        reply(std::unexpected(unknown_command_error(name)));
        return;
    }
    if (entry->runs == Runs::Main) {
        reply(run(*entry, args));
        return;
    }
    m_executor.spawn([this, entry, args, reply = std::move(reply)] { reply(run(*entry, args)); });
}

CommandResult Dispatcher::call(std::string_view name, const Json& args)
{
    auto done = std::make_shared<std::promise<CommandResult>>();
    auto result = done->get_future();
    dispatch(name, args, [done](CommandResult value) { done->set_value(std::move(value)); });
    return result.get();
}

} // namespace nimbradock

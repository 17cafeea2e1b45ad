#pragma once
// The vocabulary of the command channel, declared once: every command's name, its arguments in
// decoding order and the thread it runs on. Bodies are bound separately by their owners.

#include <string_view>
#include <vector>

#include "lib/command_args.h"

namespace nimbradock {

enum class Runs { Main, Worker };

struct CommandSpec {
    std::string_view name;
    Runs runs;
    std::vector<ArgSpec> args;
};

const std::vector<CommandSpec>& command_table();
const CommandSpec* find_command(std::string_view name);

// The table as JSON: [{name, runs, args: [{key, type, optional}]}], for tools and the view's contract test.
Json command_table_json();

}  // namespace nimbradock

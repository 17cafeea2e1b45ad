#pragma once
// The vocabulary of the command channel, declared once: every command's name, its arguments in
// decoding order and the thread it runs on. Bodies are bound separately by their owners.

#include <string_view>
#include <vector>

#include "channel/command_args.h"

namespace nimbradock {

enum class Runs { Main, Worker };

// Whether the command asks the desktop anything. Those that do not (the browser sign-in) also run
// from the command line where the platform has no desktop backend.
enum class UsesDesktop { Yes, No };

// Who gives a command its body: the core's modules; the shell around the page (its window, its
// run loop, the browser it opens); or the simulated desktop, bound only when the process drives
// one.
enum class BoundBy { Core, Shell, SimulatedDesktop };

struct CommandEntry {
    std::string_view name;
    Runs runs;
    std::vector<Parameter> args;
    UsesDesktop uses_desktop = UsesDesktop::Yes;
    BoundBy bound_by = BoundBy::Core;
    // What a shell or simulated-desktop row lacks where nobody bound it, for its error: "the dock
    // window" gives "shell:window_show needs the dock window".
    std::string_view needs = {};
};

const std::vector<CommandEntry>& command_table();
const CommandEntry* find_command(std::string_view name);

// The table as JSON: [{name, runs, args: [{key, type, optional}], usesDesktop, boundBy, needsShell}], for
// tools and the view's contract test.
Json command_table_json();

} // namespace nimbradock

#pragma once
// How a launch starts what the user asked for: the computer folder for Explorer, the shell's own
// file opening for a path that exists, and the command interpreter for everything else.

#include <string>
#include <string_view>

#include "os/programs.h"

namespace nimbradock::apps {

enum class StartRoute {
    Explorer, // explorer.exe with the computer folder
    OpenFile, // the shell opens the file itself, without an interpreter
    Interpreter, // cmd.exe runs `start` with the text
};

struct StartPlan {
    StartRoute route = StartRoute::Interpreter;
    std::u16string text; // the explorer's or interpreter's arguments, or the file to open
    friend bool operator==(const StartPlan&, const StartPlan&) = default;
};

// The computer folder, which Explorer shows when it is asked for by name.
inline constexpr std::u16string_view kComputerFolder = u"shell:MyComputerFolder";

// "explorer" or "explorer.exe" in any ASCII letter case.
bool names_explorer(std::string_view command);
// A path that does not depend on the current folder or drive: "X:\..." or "\\server\...".
bool is_fully_qualified_path(std::string_view command);
// The interpreter's arguments for running the command: `/c start "" COMMAND`, the command in
// double quotes when it contains a space and does not begin with one, else as it is.
std::u16string interpreter_arguments(std::string_view command);

// How to start `command` (trimmed, not empty). A fully qualified path that names an existing
// file or folder is opened by the shell: file names may hold characters the interpreter would
// act on (&, |, ^, %, !, parentheses), and such a name must start that file and nothing else.
StartPlan plan_start(os::Programs& programs, std::string_view command);

} // namespace nimbradock::apps

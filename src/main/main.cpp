// The process entry: the command line, or the dock itself.

#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/version.h"
#include "channel/command_table.h"
#include "os/dll_search.h"
#include "shell/gui.h"
#include "shell/serve/serve.h"

int main(int argc, char** argv)
{
    nimbradock::os::restrict_dll_search_to_system();
    std::vector<std::string> words(argv + 1, argv + argc);
    if (!words.empty() && words[0] == "--version") {
        std::cout << nimbradock::kVersion << "\n";
        return nimbradock::kExitOk;
    }
    if (!words.empty() && words[0] == "--command-table") {
        std::cout << nimbradock::command_table_json().dump(2) << "\n";
        return nimbradock::kExitOk;
    }
    if (!words.empty() && (words[0] == "--help" || words[0] == "-h")) {
        std::cout << nimbradock::usage_text();
        return nimbradock::kExitOk;
    }
    if (!words.empty() && words[0] == "invoke")
        return nimbradock::run_invoke({ words.begin() + 1, words.end() }, std::cout, std::cerr);
    if (!words.empty() && words[0] == "serve")
        return nimbradock::shell::serve::run_serve({ words.begin() + 1, words.end() }, std::cout, std::cerr);
    return nimbradock::run_gui(words, std::cerr);
}

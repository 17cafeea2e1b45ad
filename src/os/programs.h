#pragma once
// What finding and starting programs asks of the operating system: the environment, the folders
// of the Start menu, whether a path exists, starting a program, opening a file as the shell does
// and the icon the shell shows for a file: a role of its own, which Desktop::programs() hands out.
//
// Paths and names are UTF-16 exactly as the system holds them (possibly with unpaired
// surrogates); conversion is the caller's business.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/pixels.h"

namespace nimbradock::os {

enum class EntryKind {
    Directory, // a folder that is not a link
    Link, // a symbolic link or junction (a reparse point whose tag has the name-surrogate bit)
    Other, // a file
};

struct DirectoryEntry {
    std::u16string name;
    EntryKind kind = EntryKind::Other;
    friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

// Programs of the system that are started by their place in the Windows folder, never by a
// search of the current directory or the PATH.
enum class SystemProgram {
    CommandInterpreter, // cmd.exe in the system folder
    Explorer, // explorer.exe in the Windows folder
};

// CreateProcessW's CREATE_NO_WINDOW: a console program starts without a console window.
enum class ConsoleWindow { Default, None };

// An icon the caller owns (SHGetFileInfoW's); destroying this destroys the icon.
class OwnedIcon {
public:
    virtual ~OwnedIcon() = default;
    virtual IconHandle handle() const = 0;
};

class Programs {
public:
    virtual ~Programs() = default;

    // GetEnvironmentVariableW; nothing when the variable is not set.
    virtual std::optional<std::u16string> environment_variable(std::u16string_view name) = 0;
    // The folder's entries in the order the system gives them, without "." and "..". Nothing when
    // the folder cannot be read; an entry that cannot be read is left out, and a failure part way
    // gives the entries read so far.
    virtual std::optional<std::vector<DirectoryEntry>> read_directory(const std::u16string& folder) = 0;
    // GetFileAttributesW succeeds: a file or folder of that name exists.
    virtual bool path_exists(const std::u16string& path) = 0;
    // CreateProcessW of the system program with `arguments` appended to its command line as they
    // are; the process and thread handles are closed at once. False when it cannot be created.
    virtual bool start_system_program(SystemProgram program, std::u16string_view arguments, ConsoleWindow console) = 0;
    // ShellExecuteExW of the file with its default verb, without any interpreter, waiting until
    // the shell has handed it on and showing no error dialogs. Call with COM entered. False when
    // the shell could not start it.
    virtual bool open_file(const std::u16string& path) = 0;
    // SHGetFileInfoW(SHGFI_ICON): the icon the shell shows for the file. Nothing when the call
    // fails or gives no icon (0 or -1).
    virtual std::unique_ptr<OwnedIcon> file_icon(const std::u16string& path) = 0;
};

} // namespace nimbradock::os

#include "apps/launch_command.h"

#include <algorithm>

#include "text/unicode.h"

namespace nimbradock::apps {
namespace {

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_ascii)
{
    return text.size() == lower_ascii.size()
        && std::equal(
            text.begin(), text.end(), lower_ascii.begin(), [](char a, char b) { return ascii_lower(a) == b; });
}

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

bool is_ascii_letter(char c)
{
    return ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z';
}

} // namespace

bool names_explorer(std::string_view command)
{
    return equals_ignoring_ascii_case(command, "explorer.exe") || equals_ignoring_ascii_case(command, "explorer");
}

bool is_fully_qualified_path(std::string_view command)
{
    const bool drive_absolute
        = command.size() >= 3 && is_ascii_letter(command[0]) && command[1] == ':' && is_separator(command[2]);
    const bool unc = command.size() >= 3 && is_separator(command[0]) && is_separator(command[1]);
    return drive_absolute || unc;
}

std::u16string interpreter_arguments(std::string_view command)
{
    std::u16string arguments = u"/c start \"\" ";
    const std::u16string text = text::utf8_to_utf16(command);
    if (command.find(' ') != std::string_view::npos && !command.starts_with('"'))
        arguments += u"\"" + text + u"\"";
    else
        arguments += text;
    return arguments;
}

StartPlan plan_start(os::Programs& programs, std::string_view command)
{
    if (names_explorer(command))
        return StartPlan { StartRoute::Explorer, std::u16string(kComputerFolder) };
    if (is_fully_qualified_path(command)) {
        std::u16string path = text::utf8_to_utf16(command);
        if (programs.path_exists(path))
            return StartPlan { StartRoute::OpenFile, std::move(path) };
    }
    return StartPlan { StartRoute::Interpreter, interpreter_arguments(command) };
}

} // namespace nimbradock::apps

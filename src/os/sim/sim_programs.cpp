// The simulated desktop's programs: the scenario's environment, its files laid over the
// machine's file system, and starts that play what the scenario says each program does. See
// docs/simulated-desktop.md.

#include "os/sim/sim_programs.h"

#include <algorithm>
#include <array>
#include <utility>

#include "os/sim/sim_desktop.h"
#include "text/unicode.h"

namespace nimbradock::os::sim {
namespace {

#ifndef _WIN32
// The machine's names are bytes here; Windows hands out UTF-16 and needs none of this.

constexpr char16_t kEscapeBase = 0xDC00; // + a byte that is not UTF-8

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none.
int sequence_length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The code point of the well-formed UTF-8 sequence at `at`, or nothing.
std::optional<std::pair<char32_t, std::size_t>> decode_at(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const int length = sequence_length(lead);
    if (length == 0 || at + static_cast<std::size_t>(length) > bytes.size())
        return std::nullopt;
    char32_t code = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
    constexpr std::array<char32_t, 5> kLeast = { 0, 0, 0x80, 0x800, 0x10000 };
    if (code < kLeast[static_cast<std::size_t>(length)] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return std::nullopt;
    return std::pair { code, static_cast<std::size_t>(length) };
}

// UTF-8 to UTF-16, each byte that is not part of UTF-8 escaped as U+DC00 + the byte.
std::u16string decode_escaping(std::string_view bytes)
{
    std::u16string text;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto decoded = decode_at(bytes, i);
        if (!decoded) {
            text.push_back(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        const auto [code, length] = *decoded;
        if (code >= 0x10000) {
            text.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return text;
}

// The reverse: runs of text as UTF-8, escaped bytes as they were. (The second half of a
// surrogate pair is never an escaped byte.)
std::string encode_escaped(std::u16string_view text)
{
    auto is_escaped = [text](std::size_t i) {
        const bool after_high = i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
        return text[i] >= kEscapeBase + 0x80 && text[i] <= kEscapeBase + 0xFF && !after_high;
    };
    std::string bytes;
    std::size_t run = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool escaped = i < text.size() && is_escaped(i);
        if (i < text.size() && !escaped)
            continue;
        bytes += text::utf16_to_utf8_lossy(text.substr(run, i - run));
        if (escaped)
            bytes.push_back(static_cast<char>(text[i] - kEscapeBase));
        run = i + 1;
    }
    return bytes;
}
#endif

bool is_separator(char16_t unit)
{
    return unit == u'\\' || unit == u'/';
}

char16_t ascii_lower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// Windows compares names without regard to letter case; ASCII is enough for the scenarios.
bool same_unit(char16_t a, char16_t b)
{
    return (is_separator(a) && is_separator(b)) || ascii_lower(a) == ascii_lower(b);
}

bool same_text(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_unit);
}

std::u16string_view without_trailing_separators(std::u16string_view path)
{
    while (!path.empty() && is_separator(path.back()))
        path.remove_suffix(1);
    return path;
}

// What lies below `folder` in `path`: the rest after the folder and a separator, or nothing.
std::optional<std::u16string_view> below(std::u16string_view path, std::u16string_view folder)
{
    folder = without_trailing_separators(folder);
    if (path.size() <= folder.size() + 1 || !same_text(path.substr(0, folder.size()), folder)
        || !is_separator(path[folder.size()]))
        return std::nullopt;
    return path.substr(folder.size() + 1);
}

// The scenario's entries directly in `folder`: its files, and folders for files further down.
std::vector<DirectoryEntry> scenario_entries(const std::vector<SimFile>& files, std::u16string_view folder)
{
    std::vector<DirectoryEntry> entries;
    for (const SimFile& file : files) {
        const auto rest = below(file.path, folder);
        if (!rest)
            continue;
        const std::size_t end = rest->find_first_of(u"\\/");
        const std::u16string name(rest->substr(0, end));
        const EntryKind kind = end == std::u16string_view::npos ? EntryKind::Other : EntryKind::Directory;
        const bool known
            = std::ranges::any_of(entries, [&](const DirectoryEntry& entry) { return same_text(entry.name, name); });
        if (!name.empty() && !known)
            entries.push_back(DirectoryEntry { name, kind });
    }
    return entries;
}

std::optional<std::filesystem::path> machine_path(std::u16string_view path)
{
    std::filesystem::path host = u16_to_host_path(path);
    if (!host.is_absolute())
        return std::nullopt;
    return host;
}

// The machine's own folder, when `folder` names one: its entries without following links.
std::optional<std::vector<DirectoryEntry>> machine_entries(std::u16string_view folder)
{
    const auto host = machine_path(folder);
    if (!host)
        return std::nullopt;
    std::error_code error;
    std::filesystem::directory_iterator listing(*host, error);
    if (error)
        return std::nullopt;
    std::vector<DirectoryEntry> entries;
    for (const auto end = std::filesystem::directory_iterator(); listing != end; listing.increment(error)) {
        if (error)
            break;
        std::error_code status_error;
        const auto status = listing->symlink_status(status_error);
        if (status_error)
            continue;
        const EntryKind kind = std::filesystem::is_symlink(status) ? EntryKind::Link
            : std::filesystem::is_directory(status)                ? EntryKind::Directory
                                                                   : EntryKind::Other;
        entries.push_back(DirectoryEntry { host_name_to_u16(listing->path().filename()), kind });
    }
    return entries;
}

// The program the interpreter's `start "" PROGRAM ...` names: a quoted text, or up to the first
// space. Nothing for any other command line.
std::optional<std::u16string_view> started_program(std::u16string_view arguments)
{
    constexpr std::u16string_view kStart = u"/c start \"\" ";
    if (!arguments.starts_with(kStart))
        return std::nullopt;
    std::u16string_view rest = arguments.substr(kStart.size());
    if (rest.starts_with(u'"')) {
        rest.remove_prefix(1);
        return rest.substr(0, rest.find(u'"'));
    }
    return rest.substr(0, rest.find(u' '));
}

} // namespace

// An icon the shell handed out for a file: the holder destroys it.
class SimOwnedIcon final : public OwnedIcon {
public:
    SimOwnedIcon(SimDesktop& desktop, IconHandle icon)
        : m_desktop(desktop)
        , m_icon(icon)
    {
    }
    ~SimOwnedIcon() override { m_desktop.destroy_icon_copy(m_icon); }
    SimOwnedIcon(const SimOwnedIcon&) = delete;
    SimOwnedIcon& operator=(const SimOwnedIcon&) = delete;

    IconHandle handle() const override { return m_icon; }

private:
    SimDesktop& m_desktop;
    IconHandle m_icon;
};

void SimDesktop::schedule_launch(const SimLaunch& launch)
{
    SimTimelineStep step;
    step.at = m_clock.now().time_since_epoch() + launch.after;
    step.open = launch.opens;
    step.restore = launch.restores;
    step.activate = launch.opens.empty() ? launch.activates : launch.opens.front().handle;
    auto later = std::ranges::upper_bound(m_world.timeline, step.at, {}, &SimTimelineStep::at);
    m_world.timeline.insert(later, std::move(step));
}

std::u16string host_name_to_u16(const std::filesystem::path& name)
{
#ifdef _WIN32
    const std::wstring& units = name.native();
    return std::u16string(units.begin(), units.end());
#else
    return decode_escaping(name.native());
#endif
}

std::filesystem::path u16_to_host_path(std::u16string_view path)
{
#ifdef _WIN32
    return std::filesystem::path(std::wstring(path.begin(), path.end()));
#else
    std::string bytes = encode_escaped(path);
    std::ranges::replace(bytes, '\\', '/');
    return std::filesystem::path(bytes);
#endif
}

std::optional<std::u16string> SimProgramsLayer::environment_variable(std::u16string_view name)
{
    std::lock_guard lock(m_desktop.m_mutex);
    for (const auto& [key, value] : m_desktop.m_world.programs.environment) {
        if (same_text(key, name))
            return value;
    }
    return std::nullopt;
}

std::optional<std::vector<DirectoryEntry>> SimProgramsLayer::read_directory(const std::u16string& folder)
{
    std::vector<DirectoryEntry> listed;
    {
        std::lock_guard lock(m_desktop.m_mutex);
        listed = scenario_entries(m_desktop.m_world.programs.files, folder);
    }
    auto machine = machine_entries(folder);
    if (!machine && listed.empty())
        return std::nullopt;
    if (!machine)
        return listed;
    // The machine's entries first, then the scenario's that it does not have.
    for (DirectoryEntry& entry : listed) {
        if (std::ranges::none_of(*machine, [&](const DirectoryEntry& own) { return same_text(own.name, entry.name); }))
            machine->push_back(std::move(entry));
    }
    return machine;
}

bool SimProgramsLayer::path_exists(const std::u16string& path)
{
    {
        std::lock_guard lock(m_desktop.m_mutex);
        for (const SimFile& file : m_desktop.m_world.programs.files) {
            if (same_text(file.path, without_trailing_separators(path)) || below(file.path, path))
                return true;
        }
    }
    const auto host = machine_path(path);
    std::error_code error;
    return host && std::filesystem::exists(std::filesystem::symlink_status(*host, error));
}

bool SimProgramsLayer::start_system_program(SystemProgram program, std::u16string_view arguments, ConsoleWindow)
{
    std::lock_guard lock(m_desktop.m_mutex);
    m_desktop.settle();
    SimPrograms& programs = m_desktop.m_world.programs;
    if (programs.start_fails)
        return false;
    const bool interpreter = program == SystemProgram::CommandInterpreter;
    programs.starts.push_back(
        SimStart { interpreter ? SimStartKind::Interpreter : SimStartKind::Explorer, std::u16string(arguments) });
    const auto name = interpreter ? started_program(arguments) : std::optional<std::u16string_view>(u"explorer.exe");
    if (!name)
        return true;
    for (const SimCommand& command : programs.commands) {
        if (same_text(command.name, *name) || (!interpreter && same_text(command.name, u"explorer"))) {
            m_desktop.schedule_launch(command.launch);
            return true;
        }
    }
    for (const SimFile& file : programs.files) {
        if (file.launch && same_text(file.path, *name)) {
            m_desktop.schedule_launch(*file.launch);
            return true;
        }
    }
    return true;
}

bool SimProgramsLayer::open_file(const std::u16string& path)
{
    if (!path_exists(path))
        return false;
    std::lock_guard lock(m_desktop.m_mutex);
    m_desktop.settle();
    SimPrograms& programs = m_desktop.m_world.programs;
    if (programs.start_fails)
        return false;
    programs.starts.push_back(SimStart { SimStartKind::OpenFile, path });
    for (const SimFile& file : programs.files) {
        if (file.launch && same_text(file.path, path)) {
            m_desktop.schedule_launch(*file.launch);
            break;
        }
    }
    return true;
}

std::unique_ptr<OwnedIcon> SimProgramsLayer::file_icon(const std::u16string& path)
{
    std::lock_guard lock(m_desktop.m_mutex);
    SimPrograms& programs = m_desktop.m_world.programs;
    ++programs.file_icon_lookups;
    for (const SimFile& file : programs.files) {
        if (!same_text(file.path, path))
            continue;
        // The shell hands out a new icon the caller destroys.
        const IconHandle copy = m_desktop.copy_icon(file.icon);
        if (copy == kNoIcon)
            return nullptr;
        return std::make_unique<SimOwnedIcon>(m_desktop, copy);
    }
    return nullptr;
}

} // namespace nimbradock::os::sim

#include "apps/installed_apps.h"

#include <array>
#include <map>

#include "text/unicode.h"

namespace nimbradock::apps {
namespace {

// Found anywhere in a key, these leave the shortcut out. The Vietnamese "uninstall" is written
// with escapes so that it stays in its composed form.
constexpr std::array<std::string_view, 9> kExcludedWords = {
    "uninstall",
    "g\u1ee1 c\u00e0i \u0111\u1eb7t",
    "readme",
    "read me",
    "help",
    "documentation",
    "release notes",
    "license",
    "website",
};

bool equals_ignoring_ascii_case(std::u16string_view text, std::u16string_view lower_ascii)
{
    if (text.size() != lower_ascii.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit
            = text[i] >= u'A' && text[i] <= u'Z' ? static_cast<char16_t>(text[i] - u'A' + u'a') : text[i];
        if (unit != lower_ascii[i])
            return false;
    }
    return true;
}

std::u16string join(std::u16string_view folder, std::u16string_view name)
{
    std::u16string path(folder);
    if (!path.empty() && path.back() != u'\\' && path.back() != u'/')
        path += u'\\';
    path += name;
    return path;
}

class Catalogue {
public:
    explicit Catalogue(os::Programs& programs)
        : m_programs(programs)
    {
    }

    void scan(const std::u16string& folder, int depth)
    {
        if (depth > kDeepestFolder)
            return;
        const auto entries = m_programs.read_directory(folder);
        if (!entries)
            return;
        for (const os::DirectoryEntry& entry : *entries) {
            if (entry.kind == os::EntryKind::Directory)
                scan(join(folder, entry.name), depth + 1);
            else
                add(folder, entry);
        }
    }

    std::vector<InstalledApp> sorted() &&
    {
        std::vector<InstalledApp> apps;
        apps.reserve(m_apps.size());
        for (auto& [key, app] : m_apps)
            apps.push_back(std::move(app));
        return apps;
    }

private:
    void add(const std::u16string& folder, const os::DirectoryEntry& entry)
    {
        auto name = shortcut_name(entry.name);
        if (!name)
            return;
        std::string key = catalogue_key(*name);
        if (is_excluded(key) || m_apps.contains(key))
            return;
        m_apps.emplace(
            std::move(key), InstalledApp { std::move(*name), text::utf16_to_utf8_lossy(join(folder, entry.name)) });
    }

    os::Programs& m_programs;
    // std::string orders by unsigned bytes: the UTF-8 byte order of the keys.
    std::map<std::string, InstalledApp> m_apps;
};

} // namespace

Json to_json(const InstalledApp& app)
{
    Json record = Json::object();
    record["name"] = app.name;
    record["path"] = app.path;
    return record;
}

std::vector<std::u16string> start_menu_roots(os::Programs& programs)
{
    std::vector<std::u16string> roots;
    for (const std::u16string_view variable : { u"ProgramData", u"APPDATA" }) {
        // An empty value names no folder (Windows cannot even hold one).
        if (auto base = programs.environment_variable(variable); base && !base->empty())
            roots.push_back(join(*base, kStartMenuPrograms));
    }
    return roots;
}

std::string catalogue_key(std::string_view name)
{
    return text::to_lower_unicode(name);
}

bool is_excluded(std::string_view key)
{
    for (const std::string_view word : kExcludedWords) {
        if (key.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

std::optional<std::string> shortcut_name(std::u16string_view file_name)
{
    const std::size_t dot = file_name.rfind(u'.');
    // A name that only has an extension (".lnk") has none.
    if (dot == std::u16string_view::npos || dot == 0)
        return std::nullopt;
    const std::u16string_view extension = file_name.substr(dot + 1);
    const std::u16string_view name = file_name.substr(0, dot);
    if (!equals_ignoring_ascii_case(extension, u"lnk") && !equals_ignoring_ascii_case(extension, u"url"))
        return std::nullopt;
    if (!text::is_valid_utf16(name))
        return std::nullopt;
    return text::utf16_to_utf8_lossy(name);
}

std::vector<InstalledApp> list_installed_apps(os::Programs& programs)
{
    Catalogue catalogue(programs);
    for (const std::u16string& root : start_menu_roots(programs))
        catalogue.scan(root, 0);
    return std::move(catalogue).sorted();
}

} // namespace nimbradock::apps

#include "shell/page_assets.h"

#include <algorithm>

#include "embed/demo_scenario.h"
#include "embed/page_assets.h"

namespace nimbradock::shell {

const embed::EmbeddedFile* find_page_asset(std::string_view path)
{
    auto files = embed::page_assets();
    auto found = std::ranges::find(files, path, &embed::EmbeddedFile::path);
    return found == files.end() ? nullptr : &*found;
}

std::string_view demo_scenario_text()
{
    auto files = embed::demo_scenario();
    return files.empty() ? std::string_view {} : files.front().text();
}

} // namespace nimbradock::shell

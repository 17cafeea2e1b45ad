#pragma once
// What is built into the program for the shell: the page assets (the view, or a placeholder page
// in builds without it) and the scenario of the demo desktop.

#include <string_view>

#include "embed/embedded_file.h"

namespace nimbradock::shell {

// The asset at `path` ("index.html", "assets/index-1a2b.js"), or nullptr.
const embed::EmbeddedFile* find_page_asset(std::string_view path);

// The JSON text of the simulated desktop used when no --desktop is given.
std::string_view demo_scenario_text();

} // namespace nimbradock::shell

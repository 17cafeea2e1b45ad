#pragma once
// Starts the dock with its window and page; returns the process exit code.

#include <iosfwd>
#include <string>
#include <vector>

namespace nimbradock {

int run_gui(const std::vector<std::string>& args, std::ostream& err);

} // namespace nimbradock

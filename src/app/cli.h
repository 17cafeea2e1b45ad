#pragma once
// The command line: `nimbradock invoke ...` runs commands of the table through the dispatcher,
// one, or several in turn (joined by --then) that share one dock state.

#include <iosfwd>
#include <string>
#include <vector>

namespace nimbradock {

inline constexpr int kExitOk = 0;
inline constexpr int kExitCommandFailed = 1;
inline constexpr int kExitUsage = 2;

// `args` are the words after "invoke". Prints each JSON result on a line of `out` (exit 0), the
// error text of the first command that fails on `err` (exit 1), or usage help on `err` (exit 2).
int run_invoke(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string usage_text();

} // namespace nimbradock

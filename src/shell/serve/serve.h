#pragma once
// `nimbradock serve --desktop sim:FILE [--port N] [--host ADDRESS]`: the dock's page in any
// browser, against the real native core on a simulated desktop. The page's assets and its command
// channel (a WebSocket carrying the same bridge messages as the webview shells, through the same
// dispatcher) are served on the loopback interface; the address printed carries the per-run key
// without which the channel stays shut.

#include <iosfwd>
#include <string>
#include <vector>

namespace nimbradock::shell::serve {

// `args` are the words after "serve". Prints the page's address on `out`, runs until interrupted
// (or the page closes the dock); usage and refusals go to `err` with exit code 2.
int run_serve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace nimbradock::shell::serve

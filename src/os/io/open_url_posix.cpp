#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/io/open_url.h"
#include "os/io/system_error_text.h"

extern char** environ;

namespace nimbradock::os::io {
namespace {

using namespace std::chrono_literals;

// xdg-open usually hands the address to a running desktop service and returns at once;
// with a plain $BROWSER it runs the browser in the foreground. We wait this long for a
// quick verdict and otherwise leave the child to a reaper thread.
constexpr auto kOpenerVerdictWait = 1500ms;
constexpr auto kOpenerPoll = 20ms;

std::expected<void, std::string> exit_verdict(int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (WIFEXITED(status))
        return std::unexpected("xdg-open exited with status " + std::to_string(WEXITSTATUS(status)));
    return std::unexpected(std::string("xdg-open ended abnormally"));
}

} // namespace

std::expected<void, std::string> open_url(const std::string& url)
{
    std::string program = "xdg-open";
    std::string argument = url;
    std::vector<char*> argv { program.data(), argument.data(), nullptr };
    pid_t child = 0;
    const int spawn_error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (spawn_error != 0)
        return std::unexpected(system_error_text(spawn_error));

    const auto deadline = std::chrono::steady_clock::now() + kOpenerVerdictWait;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return exit_verdict(status);
        if (done < 0 && errno != EINTR)
            return {}; // someone else reaped it; nothing more to learn
        std::this_thread::sleep_for(kOpenerPoll);
    }
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return {};
}

} // namespace nimbradock::os::io

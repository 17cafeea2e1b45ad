// A program of the tests: runs the updater of this build against a release endpoint named on the
// command line, over the platform's real HTTPS (libcurl, or WinHTTP under Wine), and prints what
// happens as JSON lines: {"event": ...} for the download's progress, then {"result": ...} or
// {"error": "..."} (exit 0 or 1).
//
//   updater_probe check   --endpoint URL --key KEY --version V --platform P --downloads DIR
//                         [--ca-file PEM] [--timeout-ms N]
//   updater_probe install (the same) --installed DIR | --program FILE [--swap-after-check OTHER]
//       checks, then downloads, verifies and installs what the check offered: into DIR as the
//       file "installed-release" (a recording install step), or with the platform's own
//       installation over FILE (the Linux rename, or the Windows installer run silently). With
//       --swap-after-check, once the release is accepted, OTHER is renamed over the download and
//       written over it, and whether that worked is printed as a "Swap" event.
//   updater_probe trust-ca PEM      (Windows) adds the test's authority to the user's root store
//   updater_probe distrust-ca PEM   (Windows) and removes it

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "os/io/release_files.h"
#include "updater/updater.h"

#ifdef _WIN32
#include "trust_ca_win32.h"
#endif

namespace {

using namespace nimbradock;
using nlohmann::json;

void print(const json& line)
{
    std::cout << line.dump() << std::endl;
}

int fail(const std::string& error)
{
    print({ { "error", error } });
    return 1;
}

class PrintedEvents final : public updater::DownloadObserver {
public:
    void started(std::optional<std::uint64_t> total) override
    {
        json line = { { "event", "Started" } };
        if (total)
            line["contentLength"] = *total;
        print(line);
    }
    void received(std::uint64_t bytes) override { print({ { "event", "Progress" }, { "chunkLength", bytes } }); }
    void finished() override { print({ { "event", "Finished" } }); }
};

// Installs as a real install step does, from the held file and only what the check accepts, into
// a file of the folder.
std::expected<void, std::string> record_install(
    os::io::HeldFile& release, os::io::ReleaseCheck& check, const std::filesystem::path& folder)
{
    std::string content;
    auto read = release.read_all([&](std::span<const std::uint8_t> bytes) -> std::expected<void, std::string> {
        check.update(bytes);
        content.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return {};
    });
    if (!read)
        return read;
    if (auto checked = check.finish(); !checked)
        return checked;
    std::ofstream out(folder / "installed-release", std::ios::binary);
    if (!(out << content) || !out.flush())
        return std::unexpected(std::string("cannot record the installed release"));
    return {};
}

// Hands on to the updater's check; once that has accepted the release, tries to put another file
// in the download's place, by renaming it over the download and by writing over the download,
// and prints whether each worked: {"event": "Swap", "renamed": ..., "written": ...}.
class SwappingCheck final : public os::io::ReleaseCheck {
public:
    SwappingCheck(os::io::ReleaseCheck& inner, std::filesystem::path download, std::filesystem::path other)
        : m_inner(inner)
        , m_download(std::move(download))
        , m_other(std::move(other))
    {
    }
    void update(std::span<const std::uint8_t> bytes) override { m_inner.update(bytes); }
    std::expected<void, std::string> finish() override
    {
        auto verdict = m_inner.finish();
        if (!verdict)
            return verdict;
        std::error_code error;
        const std::filesystem::path copy = m_other.string() + ".swap";
        std::filesystem::copy_file(m_other, copy, std::filesystem::copy_options::overwrite_existing, error);
        std::filesystem::rename(copy, m_download, error);
        const bool renamed = !error;
        std::ofstream over(m_download, std::ios::binary | std::ios::in | std::ios::out);
        const bool written = over.is_open() && static_cast<bool>(over << "unsigned") && static_cast<bool>(over.flush());
        print({ { "event", "Swap" }, { "renamed", renamed }, { "written", written } });
        return verdict;
    }

private:
    os::io::ReleaseCheck& m_inner;
    std::filesystem::path m_download;
    std::filesystem::path m_other;
};

int run(const std::string& command, std::map<std::string, std::string> options)
{
    updater::UpdaterSettings settings { .endpoint = options["--endpoint"],
        .public_key = options["--key"],
        .running_version = options["--version"],
        .platform = options["--platform"],
        .download_folder = options["--downloads"],
        .download_suffix = std::string(os::io::kReleaseFileSuffix),
        .ca_file = options["--ca-file"],
        .stall_timeout = std::chrono::milliseconds(10'000) };
    updater::InstallRelease install;
    if (options.contains("--program")) {
        install = [program = std::filesystem::path(options["--program"])](os::io::HeldFile& release,
                      os::io::ReleaseCheck& check) { return os::io::install_release(release, check, program); };
    } else {
        install = [folder = std::filesystem::path(options["--installed"])](os::io::HeldFile& release,
                      os::io::ReleaseCheck& check) { return record_install(release, check, folder); };
    }
    if (options.contains("--swap-after-check")) {
        install = [install, other = std::filesystem::path(options["--swap-after-check"])](
                      os::io::HeldFile& release, os::io::ReleaseCheck& check) {
            SwappingCheck swapping(check, release.path(), other);
            return install(release, swapping);
        };
    }
    auto made = updater::Updater::create(std::move(settings), os::io::https_get, std::move(install));
    if (!made)
        return fail(made.error());
    const auto timeout
        = std::chrono::milliseconds(std::stoi(options.contains("--timeout-ms") ? options["--timeout-ms"] : "20000"));
    auto offered = made->check(timeout, {});
    if (!offered)
        return fail(offered.error());
    if (command == "check") {
        print({ { "result", *offered ? json { { "version", (*offered)->version } } : json(nullptr) } });
        return 0;
    }
    if (!*offered)
        return fail("no update offered");
    PrintedEvents events;
    auto installed = made->download_and_install(**offered, events, {});
    if (!installed)
        return fail(installed.error());
    print({ { "result", nullptr } });
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: updater_probe check|install|trust-ca ...\n";
        return 2;
    }
    const std::string command = argv[1];
#ifdef _WIN32
    if (command == "trust-ca" && argc == 3) {
        auto trusted = trust_test_authority(argv[2]);
        return trusted ? 0 : fail(trusted.error());
    }
    if (command == "distrust-ca" && argc == 3) {
        auto removed = distrust_test_authority(argv[2]);
        return removed ? 0 : fail(removed.error());
    }
#endif
    std::map<std::string, std::string> options;
    for (int i = 2; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    if (command != "check" && command != "install") {
        std::cerr << "updater_probe: unknown command " << command << "\n";
        return 2;
    }
    try {
        return run(command, std::move(options));
    } catch (const std::exception& error) {
        return fail(std::string("the probe failed: ") + error.what());
    }
}

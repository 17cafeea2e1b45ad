// The dock with the GUI test's probe attached: the same dock as the program's, started the same
// way, plus the probe (dock_probe.h) in the mode NIMBRADOCK_SELFTEST names.
//   nimbradock_probe --write-pages FOLDER   writes the pages of the test's web server and ends.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/version.h"
#include "dock_probe.h"
#include "shell/gtk/gui_app.h"

namespace {

using namespace nimbradock::shell::gtk;

class Probe final : public DockProbe {
public:
    Probe(SelfTestMode mode, ProbeWeb web)
        : m_mode(mode)
        , m_web(std::move(web))
    {
    }

    std::optional<ServedFile> page(std::string_view host, std::string_view path) override
    {
        return selftest_page(host, path);
    }

    void attach(const DockProbeAccess& dock) override
    {
        m_test = SelfTest::start(m_mode, dock, m_web);
        dock.channel.add_observer(m_test.get());
        dock.popups.set_observer(m_test.get());
        dock.navigation.set_observer(m_test.get());
    }

    void detach() override { m_test.reset(); }

private:
    SelfTestMode m_mode;
    ProbeWeb m_web;
    std::shared_ptr<SelfTest> m_test;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    if (!words.empty() && words[0] == "--version") {
        std::cout << nimbradock::kVersion << "\n";
        return 0;
    }
    if (words.size() == 2 && words[0] == "--write-pages")
        return write_web_pages(words[1]) ? 0 : 1;
    const auto mode = selftest_requested();
    const auto web = probe_web_from_environment();
    if (!mode || !web) {
        std::cerr << "nimbradock_probe: set NIMBRADOCK_SELFTEST to bridge or attacks, and NIMBRADOCK_PROBE_WEB, "
                     "NIMBRADOCK_PROBE_FOREIGN and NIMBRADOCK_PROBE_CERT to the test's web server\n";
        return 2;
    }
    Probe probe(*mode, *web);
    return run_gtk_dock(words, std::cerr, &probe);
}

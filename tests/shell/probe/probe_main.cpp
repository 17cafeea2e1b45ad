// The dock with the GUI test's probe attached: the same dock as the program's, started the same
// way, plus the probe (dock_probe.h) in the mode NIMBRADOCK_SELFTEST names.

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
    explicit Probe(SelfTestMode mode)
        : m_mode(mode)
    {
    }

    std::optional<ServedFile> page(std::string_view host, std::string_view path) override
    {
        return selftest_page(host, path);
    }

    void attach(const DockProbeAccess& dock) override
    {
        m_test = SelfTest::start(m_mode, dock.dock_view, dock.bridge_key, dock.events);
        dock.channel.add_observer(m_test.get());
        dock.popups.set_observer(m_test.get());
    }

    void detach() override { m_test.reset(); }

private:
    SelfTestMode m_mode;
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
    const auto mode = selftest_requested();
    if (!mode) {
        std::cerr << "nimbradock_probe: set NIMBRADOCK_SELFTEST to bridge or foreign\n";
        return 2;
    }
    Probe probe(*mode);
    return run_gtk_dock(words, std::cerr, &probe);
}

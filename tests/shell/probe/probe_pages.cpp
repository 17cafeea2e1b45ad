// The probe pages: another origin, trying every way to reach the command channel. The frame and
// top pages are served at nimbradock://probe; the popup, attack and foreign pages by the test's
// web server (https for the popups, plain http for the foreign page).
#include <fstream>

#include "dock_probe.h"

namespace nimbradock::shell::gtk {
namespace {

constexpr std::string_view kProbeHost = "probe";

// Every way a page of another origin could try to reach the channel, each attempt's outcome
// reported to the dock page with postMessage. `target` is the dock page's window as the probe
// sees it (parent for a frame, opener for a popup).
std::string probe_script(std::string_view name, std::string_view target, std::string_view id_expression)
{
    const std::string event(kBridgeEvent);
    return std::string("const target = ") + std::string(target) + ";\n"
        + "const message = JSON.stringify({ id: " + std::string(id_expression)
        + ", cmd: 'get_windows', args: {} });\n"
          "const tries = [];\n"
          "const attempt = (what, run) => {\n"
          "  try { run(); tries.push(what + ': sent'); } catch (error) { tries.push(what + ': ' + error.name); }\n"
          "};\n"
          "attempt('own handler', () => window.webkit.messageHandlers.nimbradock.postMessage(message));\n"
          "attempt('dock handler', () => target.webkit.messageHandlers.nimbradock.postMessage(message));\n"
          "attempt('dock document event', () => target.document.dispatchEvent(new CustomEvent('"
        + event
        + "', { detail: message })));\n"
          "attempt('dock window message', () => target.postMessage(message, '*'));\n"
          "target.postMessage('report ' + "
        + std::string(name) + " + ': ' + tries.join('; '), '*');\n";
}

const std::string& frame_page()
{
    static const std::string page = "<!doctype html><title>probe frame</title><p>probe frame</p><script>\n"
        + probe_script("'frame'", "parent", "7001") + "</script>\n";
    return page;
}

const std::string& top_page()
{
    static const std::string page = "<!doctype html><title>probe top</title><p>probe top</p>\n";
    return page;
}

std::string popup_page()
{
    return "<!doctype html><title>probe</title><p>probe popup</p><script>\n"
           "const n = Number(new URLSearchParams(location.search).get('n'));\n"
           "document.title = 'probe popup ' + n;\n"
        + probe_script("'popup ' + n", "opener", "7001 + n") + "</script>\n";
}

// Navigates its opener, the dock view, to a foreign page and bounces it between that page and the
// dock's own a few times; its title says when it is done.
std::string attack_page()
{
    return R"html(<!doctype html><title>attack</title><p>attack popup</p><script>
const foreign = new URLSearchParams(location.search).get('foreign') + '/foreign.html';
const own = 'nimbradock://app/index.html';
const go = (url) => {
  try { opener.location = url; } catch (error) { console.log('navigating the opener threw ' + error.name); }
};
const rounds = 4;
let round = 0;
const step = () => {
  if (round === rounds) { document.title = 'attack done'; return; }
  round += 1;
  go(foreign);
  setTimeout(() => { go(own); setTimeout(step, 900); }, 150);
};
step();
</script>
)html";
}

// A foreign document: it tells its server when it loads and whenever it is handed a reply or an
// event of the dock's channel.
std::string foreign_page()
{
    return R"html(<!doctype html><title>foreign</title><p>foreign page</p><script>
const report = (what) => { new Image().src = '/got?' + encodeURIComponent(what); };
report('loaded');
window.__nimbradock = {
  resolve: (...args) => report('resolve ' + JSON.stringify(args)),
  emit: (...args) => report('emit ' + JSON.stringify(args)),
};
</script>
)html";
}

} // namespace

std::optional<ServedFile> selftest_page(std::string_view host, std::string_view path)
{
    if (host != kProbeHost)
        return std::nullopt;
    constexpr std::string_view html = "text/html; charset=utf-8";
    if (path == "/frame.html")
        return ServedFile { .mime = html, .body = frame_page() };
    if (path == "/top.html")
        return ServedFile { .mime = html, .body = top_page() };
    return std::nullopt;
}

bool write_web_pages(const std::string& folder)
{
    const std::pair<const char*, std::string> pages[] = {
        { "popup.html", popup_page() },
        { "attack.html", attack_page() },
        { "foreign.html", foreign_page() },
    };
    for (const auto& [name, text] : pages) {
        std::ofstream file(folder + "/" + name, std::ios::binary);
        file << text;
        if (!file)
            return false;
    }
    return true;
}

} // namespace nimbradock::shell::gtk

#include "dock_probe.h"

// The probe pages: another origin, trying every way to reach the command channel.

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

const std::string& popup_page()
{
    static const std::string page = "<!doctype html><title>probe</title><p>probe popup</p><script>\n"
                                    "const n = Number(new URLSearchParams(location.search).get('n'));\n"
                                    "document.title = 'probe popup ' + n;\n"
        + probe_script("'popup ' + n", "opener", "7001 + n") + "</script>\n";
    return page;
}

const std::string& top_page()
{
    static const std::string page = "<!doctype html><title>probe top</title><p>probe top</p><script>\n"
                                    "try { window.webkit.messageHandlers.nimbradock.postMessage('{}'); document.title "
                                    "= 'probe top: handler reached'; }\n"
                                    "catch (error) { document.title = 'probe top: ' + error.name; }\n"
                                    "</script>\n";
    return page;
}

} // namespace

std::optional<ServedFile> selftest_page(std::string_view host, std::string_view path)
{
    if (host != kProbeHost)
        return std::nullopt;
    constexpr std::string_view html = "text/html; charset=utf-8";
    if (path == "/frame.html")
        return ServedFile { .mime = html, .body = frame_page() };
    if (path == "/popup.html")
        return ServedFile { .mime = html, .body = popup_page() };
    if (path == "/top.html")
        return ServedFile { .mime = html, .body = top_page() };
    return std::nullopt;
}

} // namespace nimbradock::shell::gtk

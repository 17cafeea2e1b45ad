#pragma once
// The dock view's navigations under the dock's navigation policy (shell/navigation_policy.h):
// documents of the page origin load, a link the user follows to a web or mail address opens in
// the system browser, anything else is ignored.
//
// WebKitGTK asks the same question for the main frame and for frames inside the page and does
// not say which one navigates, so here the rule holds for every frame of the dock view. The dock's
// page embeds no frame of another origin; a frame that tries to load one stays empty.

#include <string_view>

#include <webkit2/webkit2.h>

#include "shell/navigation_policy.h"
#include "shell/shell_commands.h"

namespace nimbradock::shell::gtk {

class DockNavigation {
public:
    // Diagnostics and the self-test: every navigation that is not simply allowed. Main thread.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void navigation_refused(std::string_view uri, NavigationVerdict verdict) = 0;
    };

    explicit DockNavigation(ShellFacilities& facilities)
        : m_facilities(facilities)
    {
    }

    // Decides the navigations of `view` for as long as it lives.
    void attach(WebKitWebView* view);
    void set_observer(Observer* observer) { m_observer = observer; }

private:
    static gboolean on_decide_policy(
        WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) noexcept;
    void decide(WebKitNavigationPolicyDecision* decision);

    ShellFacilities& m_facilities;
    Observer* m_observer = nullptr;
};

} // namespace nimbradock::shell::gtk

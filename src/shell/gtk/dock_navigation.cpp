#include "shell/gtk/dock_navigation.h"

#include <string>

#include "shell/web_address.h"

namespace nimbradock::shell::gtk {
namespace {

NavigationInitiator initiator_of(WebKitNavigationAction* action)
{
    const bool followed_link
        = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    return followed_link || webkit_navigation_action_is_user_gesture(action) ? NavigationInitiator::User
                                                                             : NavigationInitiator::Page;
}

} // namespace

void DockNavigation::attach(WebKitWebView* view)
{
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
}

gboolean DockNavigation::on_decide_policy(
    WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) noexcept
{
    // New windows go to the popup policy ("create"); responses belong to documents already
    // allowed here.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    try {
        static_cast<DockNavigation*>(self)->decide(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    } catch (...) {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

void DockNavigation::decide(WebKitNavigationPolicyDecision* decision)
{
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const gchar* raw_uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = raw_uri ? raw_uri : "";
    const NavigationVerdict verdict = dock_view_navigation(uri, initiator_of(action));
    if (verdict == NavigationVerdict::Allow) {
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
        return;
    }
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    const std::string shown = address_for_log(uri);
    if (verdict == NavigationVerdict::OpenInBrowser)
        g_printerr("nimbradock: the dock view stays on its page; opening %s in the browser\n", shown.c_str());
    else
        g_printerr("nimbradock: refused a navigation of the dock view to %s\n", shown.c_str());
    if (m_observer)
        m_observer->navigation_refused(uri, verdict);
    if (verdict != NavigationVerdict::OpenInBrowser)
        return;
    if (auto url = openable_url(uri)) {
        if (auto opened = m_facilities.open_in_browser(*url); !opened)
            g_printerr("nimbradock: cannot open the link in the browser: %s\n", opened.error().c_str());
    }
}

} // namespace nimbradock::shell::gtk

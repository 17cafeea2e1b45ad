#pragma once
// Where the dock view may go, and when its document may use the command channel. Every shell
// asks these for its dock view; the toolkit only reports loads and carries out the verdicts.
//
// The dock window shows its own page and nothing else. A main-frame navigation to any other
// address never happens in the dock view (a popup that sets `opener.location`, a redirect, a
// script); a link the user follows to a web or mail address opens in the system browser instead.
// Frames inside the page are not main-frame navigations and stay the engine's business.
//
// Trust is decided on the address the view has committed to, never on one that is still loading:
// while a load is pending the old document still runs and the new one does not exist yet, and
// an address that only started loading says nothing about who will receive a script.

#include <string>
#include <string_view>

namespace nimbradock::shell {

// Who asked for a navigation: the user following a link (a click or another user gesture), or
// anything else (a script, a redirect, the engine).
enum class NavigationInitiator { User, Page };

enum class NavigationVerdict {
    Allow, // a document of the page origin
    OpenInBrowser, // not in the dock view: the address goes to the system opener (openable_url)
    Deny, // not at all
};

NavigationVerdict dock_view_navigation(std::string_view uri, NavigationInitiator initiator);

// The dock view's committed document, as far as the channel is concerned. Main thread only: the
// shell reports the view's main-frame loads, the channel asks before it takes a message from the
// page or posts a reply or an event to it.
class PageTrust {
public:
    // A main-frame load began (or the view's web process ended): no document is trusted until
    // the next load commits.
    void load_started();
    // The main frame now shows the document at `uri`.
    void load_committed(std::string_view uri);

    // A document of the page origin is committed and no load is pending.
    bool trusted() const;
    // The committed address, "" while a load is pending or before the first commit.
    const std::string& committed_uri() const { return m_committed; }

private:
    std::string m_committed;
};

} // namespace nimbradock::shell

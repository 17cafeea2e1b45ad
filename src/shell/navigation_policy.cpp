#include "shell/navigation_policy.h"

#include "shell/page_origin.h"
#include "shell/web_address.h"

namespace nimbradock::shell {

NavigationVerdict dock_view_navigation(std::string_view uri, NavigationInitiator initiator)
{
    if (is_page_origin(uri))
        return NavigationVerdict::Allow;
    // Only what the user chose leaves for the browser: a page script that keeps setting
    // `location` must not be able to open browser tabs.
    if (initiator == NavigationInitiator::User && openable_url(uri))
        return NavigationVerdict::OpenInBrowser;
    return NavigationVerdict::Deny;
}

void PageTrust::load_started()
{
    m_committed.clear();
}

void PageTrust::load_committed(std::string_view uri)
{
    m_committed = uri;
}

bool PageTrust::trusted() const
{
    return is_page_origin(m_committed);
}

} // namespace nimbradock::shell

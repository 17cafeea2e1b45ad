#pragma once
// Diagnostics on standard error, on when NIMBRADOCK_TRACE=1: page loads and the channel's traffic
// (command names, ids and outcomes; never payloads, which can carry sign-in tokens).

#include <webkit2/webkit2.h>

#include "shell/gtk/page_channel.h"

namespace nimbradock::shell::gtk {

bool trace_requested();

class TraceLog final : public ChannelObserver {
public:
    void bridge_hello() override;
    void command_accepted(const BridgeMessage& message) override;
    void reply_sent(std::string_view command, const Json& id, const CommandResult& result) override;

    void watch_loads(WebKitWebView* view);
};

} // namespace nimbradock::shell::gtk

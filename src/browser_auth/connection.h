#pragma once
// One request whose head has arrived: read its body within the request's deadline, answer within
// another, close.

#include <optional>

#include "browser_auth/attempt.h"
#include "net/head_gate.h"

namespace nimbradock::browser_auth {

// Serves one request and returns the message that ends the attempt, if the request brought one.
// A body that has not arrived by kRequestDeadline after the connection was accepted is taken as
// far as it came; an answer the client has not taken by kAnswerDeadline is cut off. Returns
// within about one wait slice once the attempt ends.
std::optional<SignInMessage> serve_connection(net::ArrivedRequest request, Attempt& attempt);

} // namespace nimbradock::browser_auth

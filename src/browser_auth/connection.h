#pragma once
// One accepted connection: read one request within its deadline, answer within another, close.

#include <optional>

#include "browser_auth/attempt.h"
#include "os/io/socket.h"

namespace nimbradock::browser_auth {

// Serves one connection and returns the message that ends the attempt, if the request brought
// one. A request whose head and body have not arrived by kRequestDeadline after the call is
// dropped without an answer; an answer the client has not taken by kAnswerDeadline is cut off.
// Returns within about kAcceptPoll once the attempt ends.
std::optional<SignInMessage> serve_connection(os::io::TcpStream stream, Attempt& attempt);

} // namespace nimbradock::browser_auth

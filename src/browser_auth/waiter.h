#pragma once
// Waits for the attempt's outcome: the page's payload, a cancellation or the time-out.

#include <expected>
#include <string>

#include "browser_auth/attempt.h"

namespace nimbradock::browser_auth {

std::expected<CallbackPayload, std::string> wait_for_outcome(Attempt& attempt);

} // namespace nimbradock::browser_auth

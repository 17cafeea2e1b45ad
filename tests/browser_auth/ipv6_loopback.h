#pragma once
// Whether this machine has the IPv6 loopback, asked with a plain socket of the test's own: never
// through the code under test, whose regression would otherwise read as a machine without ::1
// and turn the IPv6 cases into passes.

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace nimbradock::browser_auth::testing {

// Nothing when a socket binds to [::1]:0; else why not, as a user should read it.
std::optional<std::string> ipv6_loopback_missing();

// Whether a test that cannot run must fail instead of skipping: under the test command
// (NIMBRADOCK_NO_SKIP=1) every test runs; by hand a skip stands.
bool skips_are_failures();

} // namespace nimbradock::browser_auth::testing

// Ends the test for `reason`: skipped when run by hand, failed under the test command.
#define NIMBRADOCK_SKIP_OR_FAIL(reason)                                                                                \
    do {                                                                                                               \
        if (::nimbradock::browser_auth::testing::skips_are_failures())                                                 \
            FAIL() << (reason) << " (the test command, NIMBRADOCK_NO_SKIP=1, requires it)";                            \
        else                                                                                                           \
            GTEST_SKIP() << (reason);                                                                                  \
    } while (false)

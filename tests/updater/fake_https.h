#pragma once
// An in-memory HTTPS server for the updater's tests: answers by address, delivered to the
// receiver the way the platform's transfer does.

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "updater/updater.h"

namespace nimbradock::updater::testing {

// One answer of the in-memory server.
struct Answer {
    int status = 200;
    std::string body {};
    bool send_length = true;
    std::optional<os::io::HttpsFailure::Kind> failure = std::nullopt; // the transfer fails after the body
};

// Serves answers by address the way the platform's transfer does: the response, then the body in
// pieces, stopping when the receiver says so.
class FakeServer {
public:
    std::map<std::string, Answer> answers;
    std::vector<std::string> requested;

    HttpsGet transport();
};

// What an install step that installs nothing but keeps the bytes does: reads the held release,
// feeding every byte to the check, and answers the bytes when the check accepts them.
std::expected<std::string, std::string> read_checked(os::io::HeldFile& release, os::io::ReleaseCheck& check);

} // namespace nimbradock::updater::testing

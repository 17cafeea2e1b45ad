#pragma once
// Windows: the test's certificate authority in the current user's trusted root store, so WinHTTP
// accepts the test server (the way an organisation's own authority is trusted). Under Wine the
// store asks no confirmation.

#include <expected>
#include <string>

std::expected<void, std::string> trust_test_authority(const std::string& pem_file);
// Takes it out again, so a shared prefix does not collect the authorities of earlier runs.
std::expected<void, std::string> distrust_test_authority(const std::string& pem_file);

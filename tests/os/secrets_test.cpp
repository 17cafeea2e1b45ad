#include <array>

#include <gtest/gtest.h>

#include "os/io/secure_random.h"

namespace nimbradock::os::io {
namespace {

TEST(Secrets, HexTextOfRandomBytes)
{
    const std::array<std::byte, 3> bytes { std::byte { 0x0a }, std::byte { 0xff }, std::byte { 0x00 } };
    EXPECT_EQ(hex_text(bytes), "0aff00");
    const auto first = secure_random_hex(16);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->size(), 32u);
    EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(*first, secure_random_hex(16).value_or(""));
}

} // namespace
} // namespace nimbradock::os::io

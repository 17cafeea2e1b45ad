#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "test_signer.h"
#include "updater/crypto_primitives.h"
#include "updater/minisign_format.h"
#include "updater/release_signature.h"

namespace nimbradock::updater {
namespace {

using testing::bytes_of;

// Made by scripts/sign-release.py (a separate implementation of the formats), checked by the
// reference verifier as well.
constexpr std::string_view kScriptKey
    = "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNTQ5RDhEQjQwQ0UzRUU1QwpSV1Jj"
      "N3VNTXRJMmRWSFZ0alE5VDBHd2VGTUdwWjJQZlF2YU9aU0NDK1dlZFFOb3ptRmdWVFZDVQo=";
constexpr std::string_view kScriptContent = "NimbraDock test release\n";
constexpr std::string_view kScriptSignature
    = "untrusted comment: signature from nimbradock release key 549D8DB40CE3EE5C\n"
      "RURc7uMMtI2dVAg9G9bZrdtTR+tV7V2HtfvaMtsDXFf4Oms60VCLN8S7/LaYtH0a1k+KG54LYlBnqjQvEOmmPEYzcv6WRNf9/QY=\n"
      "trusted comment: timestamp:1797190522\tfile:fixture.bin\tversion:1.2.3\tplatform:windows-x86_64\n"
      "ybVXEybWDcE4r2z/Qv8lzIZWo7jvWCfiU9BATOfiSXGXhxGmCYWmgj+mt4VvabtRsuRVnDvDKASbyx7eZuCiDg==\n";

template<std::size_t N> std::array<std::uint8_t, N> hex(std::string_view text)
{
    std::array<std::uint8_t, N> out {};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<std::uint8_t>(std::stoi(std::string(text.substr(2 * i, 2)), nullptr, 16));
    return out;
}

// Verifies `content` the way the install step feeds it: in pieces, as it is read.
std::expected<void, std::string> verify_content(
    std::string_view content, const FileSignature& signature, const PublicKey& key)
{
    ReleaseVerifier verifier(signature, key);
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t at = 0; at < content.size(); at += kPiece)
        verifier.update(bytes_of(content.substr(at, kPiece)));
    return verifier.finish();
}

TEST(Ed25519, VerifiesTheFirstTestVectorOfRfc8032AndRefusesAnyChange)
{
    const auto key = hex<32>("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    auto signature = hex<64>("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39"
                             "701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_TRUE(ed25519_verify(key, {}, signature));
    EXPECT_FALSE(ed25519_verify(key, bytes_of("x"), signature));
    signature[10] ^= 0x01;
    EXPECT_FALSE(ed25519_verify(key, {}, signature));
    // libgcrypt ends the process for a message near 64 KiB; such a message is refused before.
    const std::vector<std::uint8_t> long_message(70 * 1024, 0x61);
    EXPECT_FALSE(ed25519_verify(key, long_message, signature));
}

TEST(ReleaseFile, TheLegacyFormIsRefusedAtParsingAndThePrehashedFormVerifiesAtAnySize)
{
    const testing::TestSigner signer(3, { 9, 8, 7, 6, 5, 4, 3, 2 });
    const auto key = parse_configured_public_key(signer.configured_public_key()).value();
    const std::string comment = testing::TestSigner::release_comment("1.0.0", "linux-x86_64");
    constexpr std::string_view kLegacyRefused = "legacy signatures are not accepted; sign with the prehashed form";
    auto content_of = [](std::size_t size) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 131) % 251);
        return content;
    };
    Ed25519Signature forged {};
    forged.fill(0x5A);
    struct Case {
        const char* name;
        std::size_t size;
        std::function<std::string(const std::string&)> sign;
        std::string_view parse_error; // empty: parses and verifies
    };
    const Case cases[] = {
        { "prehashed, 25 bytes", 25, [&](const std::string& c) { return signer.sign(bytes_of(c), comment); }, "" },
        { "prehashed, 65531 bytes", 65'531, [&](const std::string& c) { return signer.sign(bytes_of(c), comment); },
            "" },
        { "prehashed, 3 MiB", 3 << 20, [&](const std::string& c) { return signer.sign(bytes_of(c), comment); }, "" },
        { "legacy, a real signature, 25 bytes", 25,
            [&](const std::string& c) { return signer.sign_legacy(bytes_of(c), comment); }, kLegacyRefused },
        { "legacy, a forged signature with the key's id, 70 KiB", 70 * 1024,
            [&](const std::string&) { return signer.signature_file("Ed", forged, comment); }, kLegacyRefused },
        { "legacy, a forged signature with the key's id, 3 MiB", 3 << 20,
            [&](const std::string&) { return signer.signature_file("Ed", forged, comment); }, kLegacyRefused },
        { "prehashed with a trusted comment of 70 KiB", 25,
            [&](const std::string& c) {
                std::string text = signer.sign(bytes_of(c), comment);
                return text.insert(text.find(comment), std::string(70 * 1024, 'x'));
            },
            "the trusted comment is longer than 1024 bytes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = content_of(c.size);
        auto signature = parse_signature_file(c.sign(content));
        if (!c.parse_error.empty()) {
            ASSERT_FALSE(signature);
            EXPECT_EQ(signature.error(), c.parse_error);
            continue;
        }
        ASSERT_TRUE(signature) << signature.error();
        auto verified = verify_content(content, *signature, key);
        EXPECT_TRUE(verified) << verified.error();
        auto changed = content;
        changed[changed.size() / 2] ^= 0x01;
        EXPECT_FALSE(verify_content(changed, *signature, key));
    }
}

TEST(ReleaseFile, ASignatureOfTheReleaseScriptVerifies)
{
    auto key = parse_configured_public_key(kScriptKey);
    ASSERT_TRUE(key) << key.error();
    EXPECT_EQ(key_id_text(key->key_id), "549D8DB40CE3EE5C");
    auto signature = parse_signature_file(kScriptSignature);
    ASSERT_TRUE(signature) << signature.error();
    EXPECT_EQ(trusted_comment_field(signature->trusted_comment, "version"), "1.2.3");
    EXPECT_EQ(trusted_comment_field(signature->trusted_comment, "platform"), "windows-x86_64");
    EXPECT_EQ(trusted_comment_field(signature->trusted_comment, "missing"), std::nullopt);
    auto verified = verify_content(kScriptContent, *signature, *key);
    EXPECT_TRUE(verified) << verified.error();
}

TEST(ReleaseFile, EveryChangeToFileSignatureOrCommentIsRefusedWithItsReason)
{
    auto key = parse_configured_public_key(kScriptKey).value();
    struct Case {
        const char* change;
        std::string content;
        std::string signature;
        const char* reason;
    };
    std::string flipped_comment(kScriptSignature);
    flipped_comment.replace(flipped_comment.find("1.2.3"), 5, "9.9.9");
    std::string flipped_signature(kScriptSignature);
    flipped_signature[flipped_signature.find("RURc") + 40] ^= 0x01; // one base64 letter changes case
    const Case cases[] = {
        { "a flipped byte", "NimbraDock test releasE\n", std::string(kScriptSignature), "does not match the file" },
        { "a truncated file", "NimbraDock test", std::string(kScriptSignature), "does not match the file" },
        { "a trusted comment edited", std::string(kScriptContent), flipped_comment, "trusted comment does not verify" },
        { "a signature edited", std::string(kScriptContent), flipped_signature, "does not match the file" },
    };
    for (const Case& c : cases) {
        auto signature = parse_signature_file(c.signature);
        ASSERT_TRUE(signature) << c.change << ": " << signature.error();
        auto verified = verify_content(c.content, *signature, key);
        ASSERT_FALSE(verified) << c.change;
        EXPECT_NE(verified.error().find(c.reason), std::string::npos) << c.change << ": " << verified.error();
    }
}

TEST(ReleaseFile, ASignatureByAnotherKeyIsRefusedByItsKeyId)
{
    const testing::TestSigner other(7, { 1, 2, 3, 4, 5, 6, 7, 8 });
    auto key = parse_configured_public_key(kScriptKey).value();
    auto signature = parse_signature_file(other.sign(bytes_of(kScriptContent), "version:1.2.3")).value();
    auto verified = verify_content(kScriptContent, signature, key);
    ASSERT_FALSE(verified);
    EXPECT_EQ(
        verified.error(), "the release is signed by another key (key id 0807060504030201, expected 549D8DB40CE3EE5C)");
    // The same key id with another key's signature (a forged id) fails the signature itself.
    signature.key_id = key.key_id;
    verified = verify_content(kScriptContent, signature, key);
    ASSERT_FALSE(verified);
    EXPECT_NE(verified.error().find("does not match the file"), std::string::npos);
}

TEST(MinisignFormat, MalformedKeysAndSignaturesAreRefusedWithTheReason)
{
    struct Case {
        const char* name;
        bool is_key;
        std::string text;
        const char* reason;
    };
    const std::string signature(kScriptSignature);
    const std::string key_file = "untrusted comment: k\nRWRc7uMMtI2dVHVtjQ9T0GweFMGpZ2PfQvaOZSCC+WedQNozmFgVTVCU\n";
    const Case cases[] = {
        { "key not base64", true, "not base64!", "configured public key is not valid base64" },
        { "key of the wrong length", true, "dW50cnVzdGVkIGNvbW1lbnQ6IGsKUldSYwo=", "holds 3 bytes, not 42" },
        { "key without comment line", true,
            "UldSYzd1TU10STJkVkhWdGpROVQwR3dlRk1HcFoyUGZRdmFPWlNDQytXZWRRTm96bUZnVlRWQ1UK", "not a key file" },
        { "key of another algorithm", true,
            "dW50cnVzdGVkIGNvbW1lbnQ6IGsKUlhSYzd1TU10STJkVkhWdGpROVQwR3dlRk1HcFoyUGZRdmFPWlNDQytXZWRRTm96bUZnVlRWQ1UK",
            "not an Ed25519 key" },
        { "signature of three lines", false, signature.substr(0, signature.rfind("trusted")), "not a signature file" },
        { "signature without trusted comment", false,
            std::string(signature).replace(signature.find("trusted comment: t"), 17, "comment: "),
            "not a signature file" },
        { "signature of another algorithm", false, std::string(signature).replace(signature.find("RURc"), 2, "Rc"),
            "not an Ed25519 signature" },
        { "comment signature cut", false, signature.substr(0, signature.size() - 6) + "\n", "not valid base64" },
    };
    for (const Case& c : cases) {
        std::string error;
        if (c.is_key) {
            auto key = parse_configured_public_key(c.text);
            error = key ? "" : key.error();
        } else {
            auto parsed = parse_signature_file(c.text);
            error = parsed ? "" : parsed.error();
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": \"" << error << '"';
    }
    EXPECT_TRUE(parse_public_key_file(key_file));
    EXPECT_TRUE(parse_signature_file(std::string(signature).replace(signature.find('\n'), 1, "\r\n")));
}

} // namespace
} // namespace nimbradock::updater

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "updater/release_manifest.h"

namespace nimbradock::updater {
namespace {

using nlohmann::json;

json good_manifest()
{
    return json::parse(R"({
        "version": "0.2.0",
        "notes": "Faster thumbnails",
        "pub_date": "2026-05-20T10:00:00Z",
        "platforms": {
            "windows-x86_64": { "url": "https://releases.example/nimbradock-setup-0.2.0.exe", "size": 4096,
                                "signature": "untrusted comment: x\n..." },
            "linux-x86_64": { "url": "https://releases.example/nimbradock-0.2.0", "size": 1, "signature": "s" }
        }
    })");
}

TEST(ReleaseManifest, ReadsVersionNotesDateAndEveryPlatform)
{
    auto manifest = parse_release_manifest(good_manifest().dump());
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->version_text, "0.2.0");
    EXPECT_EQ(manifest->notes, "Faster thumbnails");
    EXPECT_EQ(manifest->pub_date, "2026-05-20T10:00:00Z");
    ASSERT_EQ(manifest->platforms.size(), 2u);
    const ReleaseFile& windows = manifest->platforms.at("windows-x86_64");
    EXPECT_EQ(windows.url, "https://releases.example/nimbradock-setup-0.2.0.exe");
    EXPECT_EQ(windows.size, 4096u);
    EXPECT_EQ(windows.signature, "untrusted comment: x\n...");
}

TEST(ReleaseManifest, NotesAndDateMayBeLeftOut)
{
    json manifest = good_manifest();
    manifest.erase("notes");
    manifest["pub_date"] = nullptr;
    auto parsed = parse_release_manifest(manifest.dump());
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->notes, "");
    EXPECT_EQ(parsed->pub_date, "");
}

TEST(ReleaseManifest, AnythingButAWellFormedManifestIsRefusedWithTheReason)
{
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    auto with = [](const char* pointer, json value) {
        json manifest = good_manifest();
        manifest[json::json_pointer(pointer)] = std::move(value);
        return manifest.dump();
    };
    auto without = [](const char* key) {
        json manifest = good_manifest();
        manifest.erase(key);
        return manifest.dump();
    };
    const Case cases[] = {
        { "not JSON", "<html>Bad gateway</html>", "the release manifest is not valid JSON" },
        { "cut JSON", good_manifest().dump().substr(0, 40), "the release manifest is not valid JSON" },
        { "an array", "[]", "the release manifest is not a JSON object" },
        { "no version", without("version"), "the release manifest has no \"version\"" },
        { "a number for version", with("/version", 2), "the release manifest's \"version\" is not text" },
        { "not a semantic version", with("/version", "2.0"),
            "the release manifest's version \"2.0\" is not a semantic version" },
        { "notes not text", with("/notes", json::array()), "the release manifest's \"notes\" is not text" },
        { "no platforms", without("platforms"), "the release manifest has no \"platforms\" object" },
        { "plain http", with("/platforms/windows-x86_64/url", "http://releases.example/a.exe"),
            "the release for windows-x86_64 is not at an https address" },
        { "user information in the address",
            with("/platforms/windows-x86_64/url", "https://user@releases.example/a.exe"),
            "the release for windows-x86_64 is not at an https address" },
        { "no size", with("/platforms/linux-x86_64/size", nullptr),
            "the release for linux-x86_64 has no positive whole \"size\"" },
        { "negative size", with("/platforms/linux-x86_64/size", -5),
            "the release for linux-x86_64 has no positive whole \"size\"" },
        { "fractional size", with("/platforms/linux-x86_64/size", 1.5),
            "the release for linux-x86_64 has no positive whole \"size\"" },
        { "zero size", with("/platforms/linux-x86_64/size", 0),
            "the release for linux-x86_64 has no positive whole \"size\"" },
        { "too large", with("/platforms/linux-x86_64/size", kMaxReleaseBytes + 1), "is larger than the" },
        { "no signature", with("/platforms/linux-x86_64/signature", nullptr),
            "the release for linux-x86_64 has no \"signature\"" },
        { "entry not an object", with("/platforms/linux-x86_64", "x"),
            "the release for linux-x86_64 is not an object" },
    };
    for (const Case& c : cases) {
        auto parsed = parse_release_manifest(c.text);
        ASSERT_FALSE(parsed) << c.name;
        EXPECT_NE(parsed.error().find(c.error), std::string::npos) << c.name << ": " << parsed.error();
    }
}

TEST(ReleaseManifest, HttpsAddressesNeedAHostAndNoSpaces)
{
    EXPECT_TRUE(is_https_address("https://example.com"));
    EXPECT_TRUE(is_https_address("https://127.0.0.1:8443/updates/latest.json?x=1"));
    for (const char* address : { "", "https://", "https:///path", "https://:443/x", "HTTP://example.com",
             "ftp://example.com", "https://example.com/a b", "https://example.com/\n", "https://a@b/" })
        EXPECT_FALSE(is_https_address(address)) << '"' << address << '"';
}

} // namespace
} // namespace nimbradock::updater

#include <utility>

#include <gtest/gtest.h>

#include "text/unicode.h"

namespace nimbradock::text {
namespace {

TEST(Unicode, Utf16ToUtf8ReplacesUnpairedSurrogates)
{
    struct Case {
        std::u16string input;
        std::string expected;
    };
    const Case cases[] = {
        { u"Notepad", "Notepad" },
        { u"Ghi chú – Tiếng Việt", "Ghi chú – Tiếng Việt" },
        { u"\U0001F600 smile", "\xF0\x9F\x98\x80 smile" },
        { std::u16string { u'A', char16_t(0xD800), u'B' },
            "A\xEF\xBF\xBD"
            "B" },
        { std::u16string { char16_t(0xDC00), u'x' }, "\xEF\xBF\xBDx" },
        { std::u16string { u'x', char16_t(0xD83D) }, "x\xEF\xBF\xBD" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf16_to_utf8_lossy(c.input), c.expected);
}

TEST(Unicode, Utf8RoundTripsThroughUtf16)
{
    for (std::string text : { "", "plain", "Zürich – 東京 \xF0\x9F\x98\x80" })
        EXPECT_EQ(utf16_to_utf8_lossy(utf8_to_utf16(text)), text);
    EXPECT_EQ(utf8_to_utf16("\xFF"
                            "a"),
        (std::u16string { char16_t(0xFFFD), u'a' }));
}

TEST(Unicode, TrimRemovesUnicodeWhiteSpaceOnly)
{
    EXPECT_EQ(trim_unicode_whitespace("  Word  "), "Word");
    EXPECT_EQ(trim_unicode_whitespace("\t\u3000\u00A0Two words\u2003\n"), "Two words");
    EXPECT_EQ(trim_unicode_whitespace(" \u200B "), "\u200B"); // zero-width space is no white space
    EXPECT_EQ(trim_unicode_whitespace(" \t\r\n\u2028 "), "");
}

TEST(Unicode, LowerCaseUsesFullMapping)
{
    EXPECT_EQ(to_lower_unicode("NimbraDock.EXE"), "nimbradock.exe");
    EXPECT_EQ(to_lower_unicode("ÄÖÜ ÉCOLE ΣΟΦΊΑ ЖУК"), "äöü école σοφία жук");
    EXPECT_EQ(to_lower_unicode("\u0130stanbul"), "i\u0307stanbul");
    EXPECT_EQ(to_lower_unicode("ǅ Ǆ"), "ǆ ǆ");
}

TEST(Unicode, ACapitalSigmaThatEndsAWordLowerCasesToTheFinalForm)
{
    const std::pair<const char*, const char*> cases[] = {
        { "ΟΔΟΣ", "οδος" }, // ends the text
        { "ΟΔΟΣ ΚΑΙ ΣΟΦΙΑ", "οδος και σοφια" }, // ends a word; starts one
        { "ΟΔΟΣ.", "οδος." }, // a full stop is looked through
        { "ΟΔΟΣ2", "οδος2" }, // a digit has no case
        { "ΑΣ\u0301Α", "ασ\u0301α" }, // a combining mark is looked through, and a letter follows
        { "Σ", "σ" }, // no cased letter before it
        { "1Σ", "1σ" }, { "οδοΣ", "οδος" }, // a lower-case letter before it is cased too
    };
    for (const auto& [upper, lower] : cases)
        EXPECT_EQ(to_lower_unicode(upper), lower) << upper;
    EXPECT_EQ(to_lower_unicode("ΟΔΟΣ"), to_lower_unicode("οδος"));
}

} // namespace
} // namespace nimbradock::text

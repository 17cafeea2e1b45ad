#include "text/unicode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace nimbradock::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct LowerRun {
    char32_t first;
    char32_t last;
    char32_t stride;
    std::int32_t delta;
};

constexpr LowerRun kLowerRuns[] = {
#include "text/lowercase_table.inc"
};

void append_utf8(std::string& out, char32_t cp)
{
    auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
    if (cp < 0x80) {
        put(static_cast<unsigned>(cp));
    } else if (cp < 0x800) {
        put(0xC0 | static_cast<unsigned>(cp >> 6));
        put(0x80 | static_cast<unsigned>(cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | static_cast<unsigned>(cp >> 12));
        put(0x80 | static_cast<unsigned>((cp >> 6) & 0x3F));
        put(0x80 | static_cast<unsigned>(cp & 0x3F));
    } else {
        put(0xF0 | static_cast<unsigned>(cp >> 18));
        put(0x80 | static_cast<unsigned>((cp >> 12) & 0x3F));
        put(0x80 | static_cast<unsigned>((cp >> 6) & 0x3F));
        put(0x80 | static_cast<unsigned>(cp & 0x3F));
    }
}

// Decodes UTF-8 into code points; each malformed byte sequence yields one U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80 ? 1
            : (byte >> 5) == 0x6         ? 2
            : (byte >> 4) == 0xE         ? 3
            : (byte >> 3) == 0x1E        ? 4
                                         : 0;
        if (length == 0 || i + length > text.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        char32_t cp = length == 1 ? byte : byte & (0x7Fu >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        constexpr std::array<char32_t, 5> kMinimum { 0, 0, 0x80, 0x800, 0x10000 };
        if (!valid || cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

bool is_white_space(char32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680
        || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F
        || cp == 0x3000;
}

char32_t lower_simple(char32_t cp)
{
    auto run = std::upper_bound(std::begin(kLowerRuns), std::end(kLowerRuns), cp,
        [](char32_t value, const LowerRun& r) { return value < r.first; });
    if (run == std::begin(kLowerRuns))
        return cp;
    --run;
    if (cp > run->last || (cp - run->first) % run->stride != 0)
        return cp;
    return static_cast<char32_t>(static_cast<std::int64_t>(cp) + run->delta);
}

// Whether `cp` is the lower case of some other letter (the lower-case table read backwards).
bool is_lower_of_another(char32_t cp)
{
    for (const LowerRun& run : kLowerRuns) {
        const std::int64_t upper = static_cast<std::int64_t>(cp) - run.delta;
        if (upper >= run.first && upper <= run.last && (static_cast<char32_t>(upper) - run.first) % run.stride == 0)
            return true;
    }
    return false;
}

// A letter with case: one that lower-cases to another, or is another's lower case.
bool is_cased(char32_t cp)
{
    return lower_simple(cp) != cp || is_lower_of_another(cp);
}

// What the final-sigma rule looks through: apostrophes, the middle dot, the soft hyphen, full stops
// and colons, and the combining marks.
bool is_case_ignorable(char32_t cp)
{
    return cp == U'\'' || cp == U'.' || cp == U':' || cp == 0xB7 || cp == 0xAD || cp == 0x2019
        || (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF)
        || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

// Capital sigma at the end of a word becomes the final form ς: a cased letter comes before it and
// none after it, looking through case-ignorable characters on both sides.
bool ends_a_word(const std::vector<char32_t>& points, std::size_t at)
{
    std::size_t before = at;
    while (before > 0 && is_case_ignorable(points[before - 1]))
        --before;
    if (before == 0 || !is_cased(points[before - 1]))
        return false;
    std::size_t after = at + 1;
    while (after < points.size() && is_case_ignorable(points[after]))
        ++after;
    return after == points.size() || !is_cased(points[after]);
}

} // namespace

std::string utf16_to_utf8_lossy(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append_utf8(out, kReplacement);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

bool is_valid_utf16(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

std::u16string utf8_to_utf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char32_t cp : decode_utf8(text)) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string trim_unicode_whitespace(std::string_view text)
{
    auto points = decode_utf8(text);
    auto first = std::find_if_not(points.begin(), points.end(), is_white_space);
    auto last = std::find_if_not(points.rbegin(), std::make_reverse_iterator(first), is_white_space).base();
    std::string out;
    out.reserve(text.size());
    for (auto it = first; it != last; ++it)
        append_utf8(out, *it);
    return out;
}

std::string to_lower_unicode(std::string_view text)
{
    constexpr char32_t kCapitalSigma = 0x3A3;
    constexpr char32_t kFinalSigma = 0x3C2;
    const std::vector<char32_t> points = decode_utf8(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const char32_t cp = points[i];
        if (cp == 0x130) {
            append_utf8(out, U'i');
            append_utf8(out, 0x307);
            continue;
        }
        if (cp == kCapitalSigma && ends_a_word(points, i)) {
            append_utf8(out, kFinalSigma);
            continue;
        }
        append_utf8(out, lower_simple(cp));
    }
    return out;
}

std::string to_lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace nimbradock::text

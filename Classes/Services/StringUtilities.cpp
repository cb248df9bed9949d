/*
 * Converts text between UTF-16 and UTF-8, Windows-1252 or ASCII, and offers case handling, an MD5
 * digest and URL escaping on UTF-16 text. ICU does the UTF-8 and case work, while Windows-1252
 * goes through one table read in both directions, which keeps decoding and encoding inverse to
 * each other. The digest and the URL escaping first turn the text into UTF-8 and then work byte by
 * byte. An ICU failure surfaces as an empty string, the unchanged text or a plain comparison, so
 * callers get no separate error.
 */
#include "StringUtilities.h"

#include <openssl/evp.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <array>

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 marks the five the code page leaves undefined.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

const UChar* asU(std::u16string_view s) { return reinterpret_cast<const UChar*>(s.data()); }

}  // namespace

std::u16string utf8ToText(std::string_view utf8) {
    std::u16string out;
    if (utf8.empty()) return out;
    // One UTF-8 byte yields at most one UTF-16 unit (four bytes make a surrogate pair, two units),
    // so the byte count is enough room and the real length is cut afterwards.
    out.resize(utf8.size());
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    int32_t substitutions = 0;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length,
                         utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, &substitutions, &status);
    if (U_FAILURE(status)) return std::u16string();
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string textToUtf8(std::u16string_view text) {
    std::string out;
    if (text.empty()) return out;
    // A UTF-16 unit needs at most three bytes: U+20AC becomes E2 82 AC, and a surrogate pair takes
    // four bytes for its two units. A lone surrogate becomes U+FFFD, also three bytes.
    out.resize(text.size() * 3);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    int32_t substitutions = 0;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, asU(text),
                       static_cast<int32_t>(text.size()), 0xFFFD, &substitutions, &status);
    if (U_FAILURE(status)) return std::string();
    out.resize(static_cast<size_t>(length));
    return out;
}

std::u16string decodeWindows1252(const uint8_t* bytes, size_t length) {
    std::u16string out;
    out.resize(length);
    for (size_t i = 0; i < length; i++) {
        uint8_t b = bytes[i];
        char16_t c = b;
        // Byte 0x80 becomes U+20AC from slot 0; byte 0x81 finds 0 in slot 1 and keeps its own
        // value, U+0081.
        if (b >= 0x80 && b <= 0x9F && kHigh1252[b - 0x80] != 0) c = kHigh1252[b - 0x80];
        out[i] = c;
    }
    return out;
}

std::optional<std::u16string> decodeWindows1252Strict(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; i++) {
        uint8_t b = bytes[i];
        if (b >= 0x80 && b <= 0x9F && kHigh1252[b - 0x80] == 0) return std::nullopt;
    }
    return decodeWindows1252(bytes, length);
}

std::optional<std::string> encodeWindows1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // Code points 0x80 to 0x9F are left out here because those byte values carry other
        // characters; they must go through the table search.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        bool found = false;
        for (size_t i = 0; i < kHigh1252.size(); i++) {
            // An empty slot stands for its own byte value, mirroring the decoder: U+0081 gives
            // byte 0x81. U+0080 matches no slot, since slot 0 holds U+20AC, and so the whole text
            // is refused.
            char16_t mapped = kHigh1252[i] != 0 ? kHigh1252[i] : static_cast<char16_t>(0x80 + i);
            if (mapped == c) {
                out.push_back(static_cast<char>(0x80 + i));
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return out;
}

int compareCaseInsensitive(std::u16string_view a, std::u16string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    int r = u_strCaseCompare(asU(a), static_cast<int32_t>(a.size()), asU(b), static_cast<int32_t>(b.size()),
                             U_FOLD_CASE_DEFAULT, &status);
    // Falls back to comparing code units, which tells upper and lower case apart.
    if (U_FAILURE(status)) return a.compare(b);
    return r;
}

bool equalsCaseInsensitive(std::u16string_view a, std::u16string_view b) {
    return compareCaseInsensitive(a, b) == 0;
}

namespace {
template <typename F>
std::u16string mapCase(std::u16string_view text, F function) {
    if (text.empty()) return std::u16string();
    // Case mapping can lengthen text, as one sharp s becomes SS in upper case. Eight spare units
    // cover short growth; ten such letters need 20 units against a buffer of 18 and take the
    // second attempt.
    std::u16string out(text.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; attempt++) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = function(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), asU(text),
                             static_cast<int32_t>(text.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU reports the full length needed, so a buffer of exactly that size
            // fits; the missing terminator is just a warning, which U_FAILURE does not count.
            out.assign(static_cast<size_t>(n), u'\0');
            continue;
        }
        if (U_FAILURE(status)) return std::u16string(text);
        out.resize(static_cast<size_t>(n));
        return out;
    }
    return std::u16string(text);
}
}  // namespace

std::u16string toUpperText(std::u16string_view text) { return mapCase(text, u_strToUpper); }
std::u16string toLowerText(std::u16string_view text) { return mapCase(text, u_strToLower); }
std::u16string foldCaseText(std::u16string_view text) {
    // u_strFoldCase takes options where the other two mappings take a locale, so this wrapper
    // gives it their signature and drops the locale.
    return mapCase(text, [](UChar* dest, int32_t capacity, const UChar* src, int32_t length, const char*, UErrorCode* status) {
        return u_strFoldCase(dest, capacity, src, length, U_FOLD_CASE_DEFAULT, status);
    });
}

std::u16string md5(std::u16string_view text) {
    std::string bytes = textToUtf8(text);
    auto zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &digestLength, EVP_md5(), nullptr) != 1) {
        return std::u16string();
    }
    static const char* hex = "0123456789abcdef";
    std::u16string out;
    for (unsigned int i = 0; i < digestLength; i++) {
        // The high half of the byte comes first: 0x3F is written as 3f.
        out.push_back(static_cast<char16_t>(hex[digest[i] >> 4]));
        out.push_back(static_cast<char16_t>(hex[digest[i] & 15]));
    }
    return out;
}

std::u16string urlEncode(std::u16string_view text) {
    std::string bytes = textToUtf8(text);
    static const char* hex = "0123456789ABCDEF";
    std::u16string out;
    out.reserve(bytes.size());
    // The byte must be unsigned, or a value from 0x80 up could give a negative index into the
    // digits. U+00E9 is C3 A9 in UTF-8 and comes out as %C3%A9.
    for (unsigned char c : bytes) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '\'';
        if (keep) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(u'%');
            out.push_back(static_cast<char16_t>(hex[c >> 4]));
            out.push_back(static_cast<char16_t>(hex[c & 15]));
        }
    }
    return out;
}

std::u16string asciiToText(std::string_view ascii) {
    std::u16string out;
    out.reserve(ascii.size());
    // Going through unsigned char keeps a byte such as 0xE9 at U+00E9 where a signed char would
    // extend it to U+FFE9.
    for (char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

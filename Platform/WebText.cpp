/*
 * Checks and escapes text on its way to a web request, and gathers the reply that comes back. The
 * free functions keep no state: two escape with the same percent form, one validates UTF-8 and one
 * accepts http and https addresses. WebReply is fed header lines and body chunks in the order they
 * arrive, and each status line starts it over, so after several responses in a row it holds the
 * last one.
 */
#include "WebText.h"

namespace platform {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char c) {
    out.push_back('%');
    out.push_back(HEX[c >> 4]);
    out.push_back(HEX[c & 0xF]);
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Only s is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> escapeAddress(std::u16string_view address) {
    std::string out;
    out.reserve(address.size());
    for (char16_t u : address) {
        // Nothing is converted to UTF-8 here: one character beyond ASCII refuses the whole
        // address.
        if (u > 0x7F) return std::nullopt;
        const auto c = static_cast<unsigned char>(u);
        switch (c) {
            case ' ': case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
                appendEscaped(out, c);
                break;
            // A '%' passes through unchanged, so escapes already in the address are not escaped
            // twice.
            default:
                if (c < 0x20 || c == 0x7F)
                    appendEscaped(out, c);
                else
                    out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string percentEncode(std::string_view bytes) {
    std::string out;
    // Three characters per byte is the worst case, so the string never has to grow.
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        if (isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out.push_back(c);
        else
            appendEscaped(out, static_cast<unsigned char>(c));
    }
    return out;
}

bool isUtf8(std::string_view bytes) {
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            i++;
            continue;
        }
        size_t extra;
        uint32_t cp;
        // C0 and C1 are left out because they could only begin overlong forms of ASCII. With C2 as
        // the lowest lead, two-byte sequences need no range check later.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // n - i counts the lead byte too, so it must exceed extra; otherwise the sequence is cut
        // off and the loop below would read past the end.
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; k++) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = cp << 6 | (d & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past the last code point, such as F4 90 80
        // 80, which comes to 0x110000.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

bool isWebAddress(std::string_view url) {
    size_t rest;
    if (startsWithNoCase(url, "http://"))
        rest = 7;
    else if (startsWithNoCase(url, "https://"))
        rest = 8;
    else
        return false;
    // A host must follow: something before the path, query or fragment, and no character a URL
    // cannot hold as it stands.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
    const size_t end = url.find_first_of("/?#", rest);
    std::string_view authority = url.substr(rest, end == std::string_view::npos ? std::string_view::npos : end - rest);
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    return !authority.empty() && authority[0] != ':';
}

void WebReply::headerLine(std::string_view line) {
    if (line.size() < 5 || line.substr(0, 5) != "HTTP/") return;
    body_.clear();
    responses_++;
    // Stays 0 when the code cannot be read, though the response has already been counted and the
    // old body dropped.
    status_ = 0;
    // "HTTP/1.1 200 OK": the three digits after the first space.
    const size_t space = line.find(' ');
    // The space and three digits need four characters: "HTTP/1.1 200" has its space at 8 and
    // length 12, which just suffices.
    if (space == std::string_view::npos || line.size() - space < 4) return;
    int32_t code = 0;
    for (size_t k = space + 1; k < space + 4; k++) {
        if (!isAsciiDigit(line[k])) return;
        code = code * 10 + (line[k] - '0');
    }
    status_ = code;
}

bool WebReply::bodyChunk(std::string_view chunk) {
    // Comparing with the space left avoids a sum that could overflow. A chunk that does not fit is
    // refused whole, and the body stays as it was.
    if (chunk.size() > MAX_BODY - body_.size()) return false;
    body_.append(chunk);
    return true;
}

void WebReply::clear() {
    body_.clear();
    status_ = 0;
    responses_ = 0;
}

}  // namespace platform

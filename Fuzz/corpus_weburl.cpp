/*
 * Writes two scripts of operations for the web text target, one of addresses and text to convert,
 * the other of response lines and body pieces.
 */
#include <string>

#include "Corpora.h"

namespace corpus_weburl {

// One operation of the web text script: kind, length, bytes.
void op(std::vector<uint8_t>& out, uint8_t kind, const std::string& bytes) {
    out.push_back(kind);
    // The length is one byte, so 256 bytes would be recorded as 0 while all of them were still
    // appended. The longest text here is 200.
    out.push_back(static_cast<uint8_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::string utf16(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        // Low byte first: U+00E9 becomes E9 00.
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

Seeds webSeeds() {
    Seeds seeds;
    std::vector<uint8_t> a;
    op(a, 0, utf16(u"http://example.org/a b?q=%41|{}"));
    op(a, 0, utf16(u"http://example.org/caf\u00e9"));
    op(a, 1, "a&b 'x'\xC3\xA9~");
    op(a, 6, "https://example.org");
    // None of these sequences is valid UTF-8.
    op(a, 6, "\xED\xA0\x80\xF4\x90\x80\x80\xC0\xAF");
    seeds.push_back(a);
    std::vector<uint8_t> b;
    op(b, 2, "HTTP/1.1 302 Found");
    op(b, 2, "Location: /next");
    op(b, 4, "moved");
    op(b, 3, "200 OK");
    op(b, 4, "hel");
    op(b, 5, "lo");
    // The status line breaks off after the first digit of its code, and a body still follows.
    op(b, 2, "HTTP/1.1 2");
    op(b, 4, std::string(200, 'x'));
    seeds.push_back(b);
    return seeds;
}

CorpusRegistration registration("fuzz_weburl", webSeeds);

}  // namespace corpus_weburl

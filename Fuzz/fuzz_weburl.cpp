// Any bytes as a script of web text operations: addresses escaped into URLs, texts percent-encoded,
// bytes checked as UTF-8 and as web addresses, and a reply fed status lines, header lines and body
// chunks in any order and size. No crash, no read out of bounds, and each result keeps its rules:
// an escaped address is printable ASCII without spaces, an encoding decodes back to its text, and
// the reply's body is what arrived since its last status line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "WebText.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

// Each operation: a byte (its kind in the low 3 bits), a length byte, then that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::WebReply reply;
    std::string mirror;  // the body as it should stand
    size_t i = 0;
    while (i + 2 <= size) {
        const uint8_t op = data[i] & 7;
        size_t length = data[i + 1];
        i += 2;
        if (length > size - i) length = size - i;
        std::string_view chunk(reinterpret_cast<const char*>(data + i), length);
        i += length;
        switch (op) {
            case 0: {
                std::u16string address;
                for (size_t k = 0; k + 1 < chunk.size(); k += 2)
                    address.push_back(static_cast<char16_t>(static_cast<uint8_t>(chunk[k]) |
                                                            static_cast<uint8_t>(chunk[k + 1]) << 8));
                auto url = platform::escapeAddress(address);
                bool ascii = true;
                for (char16_t c : address) ascii = ascii && c < 0x80;
                check(url.has_value() == ascii);
                if (url)
                    for (char c : *url) check(c > 0x20 && c < 0x7F);
                break;
            }
            case 1: {
                std::string encoded = platform::percentEncode(chunk);
                std::string decoded;
                for (size_t k = 0; k < encoded.size(); k++) {
                    if (encoded[k] != '%') {
                        check(unreserved(encoded[k]));
                        decoded.push_back(encoded[k]);
                        continue;
                    }
                    check(k + 2 < encoded.size() && hexValue(encoded[k + 1]) >= 0 && hexValue(encoded[k + 2]) >= 0);
                    decoded.push_back(static_cast<char>(hexValue(encoded[k + 1]) * 16 + hexValue(encoded[k + 2])));
                    k += 2;
                }
                check(decoded == chunk);
                break;
            }
            case 2:
            case 3: {
                // A header line; one of kind 3 is made a status line.
                std::string line = op == 3 ? "HTTP/1.1 " + std::string(chunk) : std::string(chunk);
                reply.headerLine(line);
                if (line.rfind("HTTP/", 0) == 0) {
                    mirror.clear();
                    check(reply.status() >= 0 && reply.status() <= 999);
                }
                break;
            }
            case 4:
            case 5:
                if (reply.bodyChunk(chunk)) mirror.append(chunk);
                break;
            default:
                (void)platform::isUtf8(chunk);
                (void)platform::isWebAddress(chunk);
                break;
        }
        check(reply.body() == mirror);
        check(reply.body().size() <= platform::WebReply::MAX_BODY);
    }
    return 0;
}

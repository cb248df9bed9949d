// Text handling of web requests: the escaping of an address into a URL, the percent-encoding of
// form values, the check that a reply is UTF-8, and the reader of a reply as it arrives (status
// lines, header lines and chunks of body, in any order and size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The address as a URL: the characters that may not stand in a URL (controls, the space and
// " < > \ ^ ` { | } and DEL) become %XX; a percent sign stays, so an address that holds encoded
// values keeps them. Nothing when a character lies outside ASCII.
std::optional<std::string> escapeAddress(std::u16string_view address);

// The bytes percent-encoded: letters, digits and - . _ ~ stay, every other byte becomes %XX
// (upper-case hexadecimal digits).
std::string percentEncode(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool isUtf8(std::string_view bytes);

// Whether the address is an absolute http or https URL with a host: the only addresses the engine
// fetches or hands to the system.
bool isWebAddress(std::string_view url);

// One reply as the transfer delivers it. Each status line ("HTTP/...") starts a new response: the
// body gathered so far (a redirect's, an interim reply's) is dropped. The body is bounded: a chunk
// that would take it past the limit is refused and the body keeps what it held.
class WebReply {
public:
    static constexpr size_t MAX_BODY = 64u << 20;

    // One header line, with or without its line end.
    void headerLine(std::string_view line);
    // Appends the chunk; false (nothing appended) when it would pass the limit.
    bool bodyChunk(std::string_view chunk);
    void clear();

    const std::string& body() const { return body_; }
    // The last status line's code, 0 before one or when it holds none.
    int32_t status() const { return status_; }
    int32_t responses() const { return responses_; }

private:
    std::string body_;
    int32_t status_ = 0;
    int32_t responses_ = 0;
};

}  // namespace platform

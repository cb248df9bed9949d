/*
 * Picks a decoder from the first bytes of the data and returns the text as UTF-16. Text marked as
 * UTF-16 is assembled here; marked UTF-8 and unmarked bytes both go to the application's own
 * guess, the former with its mark cut off first.
 */
#include "Widgets/TextFileDecoding.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "ByteBuffer.h"
#include "CRunApp.h"

namespace textfile {

namespace {

bool startsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> mark) {
    // The size is compared first, so a file shorter than the mark is never read past its end.
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

// UTF-16 units of the byte order; a last byte that makes no unit becomes U+FFFD.
std::u16string utf16(std::span<const uint8_t> bytes, bool big) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned first = bytes[2 * i], second = bytes[2 * i + 1];
        // The bytes 41 00 give 0x0041 in little endian and 0x4100 in big endian.
        text[i] = static_cast<char16_t>(big ? (first << 8) | second : (second << 8) | first);
    }
    if (bytes.size() % 2 != 0) text.push_back(u'\uFFFD');
    text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end());
    return text;
}

}  // namespace

std::optional<std::u16string> decode(const ByteBuffer& data) {
    const std::span<const uint8_t> bytes = data.span();
    if (startsWith(bytes, {0xFF, 0xFE})) return utf16(bytes.subspan(2), false);
    if (startsWith(bytes, {0xFE, 0xFF})) return utf16(bytes.subspan(2), true);
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        const std::shared_ptr<ByteBuffer> rest = ByteBuffer::copyOf(bytes.data() + 3, bytes.size() - 3);
        // A file holding nothing but the mark is an empty text, not a failure to decode.
        if (rest == nullptr || rest->length() == 0) return std::u16string();
        return CRunApp::stringGuessingEncoding(*rest);
    }
    return CRunApp::stringGuessingEncoding(data);
}

}  // namespace textfile

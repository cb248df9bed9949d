// The text of a file a user gave the text box or the list: in the encoding its byte-order mark
// names (UTF-8, UTF-16 little or big endian), the mark itself left out; a file without one guessed
// as the application guesses (UTF-8 first). Line ends "\r\n" become "\n" either way.
#pragma once

#include <optional>
#include <string>

class ByteBuffer;

namespace textfile {

// Null when the bytes cannot be decoded.
std::optional<std::u16string> decode(const ByteBuffer& data);

}  // namespace textfile

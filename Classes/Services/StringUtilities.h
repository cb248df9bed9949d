// Engine text is UTF-16 (std::u16string). These helpers convert it at the boundaries and give the
// comparisons, case mapping, digest and URL escaping the engine uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 <-> engine text. Ill-formed input is replaced by U+FFFD, never dropped.
std::u16string utf8ToText(std::string_view utf8);
std::string textToUtf8(std::u16string_view text);

// Windows-1252 as the data file's 8-bit strings use it: the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the code points of the same value, so no byte
// ever empties a string.
std::u16string decodeWindows1252(const uint8_t* bytes, size_t length);
// The strict code page: answers nothing when a byte has no character in Windows-1252.
std::optional<std::u16string> decodeWindows1252Strict(const uint8_t* bytes, size_t length);
// Encodes into Windows-1252; a character the code page cannot hold answers nothing. The five
// undefined bytes round-trip through their code points.
std::optional<std::string> encodeWindows1252(std::u16string_view text);

// Case-insensitive comparison by full case folding: <0, 0 or >0.
int compareCaseInsensitive(std::u16string_view a, std::u16string_view b);
bool equalsCaseInsensitive(std::u16string_view a, std::u16string_view b);
std::u16string toUpperText(std::u16string_view text);
std::u16string toLowerText(std::u16string_view text);
// The full case folding: two texts fold alike exactly when equalsCaseInsensitive holds.
std::u16string foldCaseText(std::u16string_view text);

// The MD5 digest of the text's UTF-8 bytes up to the first zero byte, as 32 lower-case hex digits.
std::u16string md5(std::u16string_view text);

// Percent-encodes the text's UTF-8 bytes for a URL. Letters, digits and - . _ ~ ' stay; every other
// byte, the percent sign included, becomes %XX.
std::u16string urlEncode(std::u16string_view text);

// Narrow ASCII convenience for fixed engine texts.
std::u16string asciiToText(std::string_view ascii);

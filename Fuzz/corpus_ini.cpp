#include <string>

#include "Corpora.h"

namespace corpus_ini {
Seeds iniSeeds() {
    auto seed = [](std::string ops, std::string file) {
        std::string bytes(1, static_cast<char>(ops.size()));
        bytes += ops + file;
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    Seeds seeds;
    seeds.push_back(seed("", "[S0]\r\nk0 = a\r\n[S1]\nk1=b=c\n"));
    seeds.push_back(seed(std::string("\x00\x04\x21\x03\x42", 5), "top=1\n[ S0 ]\n  k1 =  x \n\n[S2\nline\v[S1]\fk0=\t\n"));
    seeds.push_back(seed("\x01\x02", "\xEF\xBB\xBF[S0]\xC2\x85k0=\xE2\x80\xA8\x81\x98\xFF"));
    // Files of a UTF-16 byte-order mark, of either order, one with an unpaired surrogate and a
    // CR LF, and one of an odd count of bytes.
    seeds.push_back(seed("\x00", std::string("\xFF\xFE[\0S\0" "0\0]\0\r\0\n\0k\0" "0\0=\0\x00\xD8", 22)));
    seeds.push_back(seed("\x02\x01", std::string("\xFE\xFF\0[\0S\0" "1\0]\0\n\0k\0" "1\0=\0\xE9", 20)));
    seeds.push_back(seed("", std::string("\xFF\xFE[\0S", 5)));
    // Text and list files, read with the same guess and split: CRLF and a final break, Windows-1252,
    // the other separators, bytes no guess decodes.
    seeds.push_back(seed("", "one\r\ntwo\r\n\r\n"));
    seeds.push_back(seed("", "caf\xE9\n\x80\x9F"));
    seeds.push_back(seed("", "a\vb\fc\xC2\x85" "d\xE2\x80\xA8" "e\xE2\x80\xA9"));
    seeds.push_back(seed("", "\x81\x98\xAA"));
    // Text files as the text boxes load them: Windows line ends, Windows-1252 bytes, no line end.
    seeds.push_back(seed("", "first line\r\nsecond\r\n\r\nk0=last"));
    seeds.push_back(seed("\x04", "[S0]\r\nk1=na\xEFve \x80\x93q\x94\r\n\x81\x8D"));
    return seeds;
}

CorpusRegistration registration("fuzz_ini", iniSeeds);
}  // namespace corpus_ini

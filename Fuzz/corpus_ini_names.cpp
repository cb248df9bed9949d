#include <string>

#include "Corpora.h"

namespace corpus_ini_names {
// Input: a head byte (bit 0x10: a first file, its form in the low bits, 0x20: a stray last byte),
// then the count of its values and a byte each, then pairs of an operation and its argument (the
// object, the file and the name among the file's spellings).
Seeds iniNamesSeeds() {
    auto seed = [](std::string bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); };
    // Objects 0 and 1 on the first file under two names (arg = object + 3 * file + 9 * name).
    const std::string twoNames = std::string("\x00\x00", 2) + std::string("\x08\x0a", 2) + std::string("\x01\x00", 2) +
                                 std::string("\x04\x00\x04\x01", 4);
    Seeds seeds;
    seeds.push_back(seed(std::string("\x00", 1) + twoNames));
    // The first file there before, in each form, a UTF-16 one with a stray byte.
    for (char head : {'\x10', '\x11', '\x32', '\x33'}) seeds.push_back(seed(std::string(1, head) + "\x03\x00\x05\x0a" + twoNames));
    // The file removed, and renamed, while two objects hold it; then saved and read under other names.
    seeds.push_back(seed(std::string("\x10\x02\x00\x05", 4) + std::string("\x00\x00\x00\x0a\x0e\x00\x04\x00\x01\x13\x01\x1c", 12)));
    seeds.push_back(seed(std::string("\x12\x02\x00\x05", 4) + std::string("\x00\x00\x00\x0a\x06\x0a\x05\x01\x01\x13", 10)));
    // Letters beyond ASCII and the Kelvin sign: the second and third files under all their names.
    std::string spelled = "\x00";
    for (int name = 0; name < 6; name++)
        for (int file = 1; file < 3; file++) {
            spelled += std::string(1, static_cast<char>(8 * name));
            spelled += std::string(1, static_cast<char>(name % 3 + 3 * file + 9 * name));
            spelled += "\x01";
            spelled += std::string(1, static_cast<char>((name + 1) % 3 + 3 * file + 9 * ((name + 1) % 6)));
        }
    seeds.push_back(seed(spelled));
    return seeds;
}

CorpusRegistration registration("fuzz_ini_names", iniNamesSeeds);
}  // namespace corpus_ini_names

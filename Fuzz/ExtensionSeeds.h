// The seed corpus of the extension fuzz target, one entry per kind: the host's own entry (the
// target's reading kind and the base class) in corpus_extensions.cpp, and each kind's entry in a
// file of its own beside it (corpus_extensions_<kind>.cpp), made with an input of its name:
//   static extfuzz::SeedEntry entry("IIF", [] { extfuzz::Input in = extfuzz::ofKind("IIF"); ...; return seeds; });
// Adding an entry adds its seeds and changes no other entry's.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "Corpora.h"
#include "ExtensionFuzzInput.h"

namespace extfuzz {

// The entries by name; each makes its own seeds.
std::map<std::string, std::function<Seeds()>>& seedEntries();

struct SeedEntry {
    SeedEntry(const std::string& name, std::function<Seeds()> make) { seedEntries()[name] = std::move(make); }
};

// An input that makes the class of the given table name.
inline Input ofKind(const std::string& name) {
    Input in;
    in.choice = BY_NAME;
    in.name = name;
    return in;
}

// Parameters the kinds' seeds share, in the target's form (code, then the bytes).
namespace seed {

// An integer expression of a small constant.
inline Param integer(int8_t v) { return {22, {0, 0, static_cast<uint8_t>(v), 0}}; }
// A double expression: a quarter of the byte.
inline Param real(int8_t quarters) { return {23, {0, 1, static_cast<uint8_t>(quarters), 0}}; }
// A string expression of `count` letters from 'a'.
inline Param letters(uint8_t count) {
    Param p{45, {0, 2, count}};
    for (uint8_t i = 0; i < count; i++) p.bytes.push_back(i);
    p.bytes.push_back(0);
    return p;
}
// The kind's own expression n of one integer argument, plus 1.
inline Param own(uint8_t n, int8_t argument) {
    return {22, {0, 3, n, 1, 0, static_cast<uint8_t>(argument), 0, 1, 0, 1, 0}};
}
// An object parameter naming a type by handle: the fuzzed kind (1, type 32) or an active of the
// frame around it (3 still, 4 moving, 5 hidden).
inline Param object(uint8_t oi, uint8_t type) { return {1, {0, 0, oi, 0, type, 0}}; }
// An integer expression of any 32-bit value.
inline Param wide(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return {22, {0, 0, 0x80, static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                 static_cast<uint8_t>(u >> 24), 0}};
}
// A position in the frame (x, y), no parent.
inline Param place(int16_t x, int16_t y) {
    std::vector<uint8_t> b(22, 0);
    b[0] = b[1] = 0xFF;
    b[4] = static_cast<uint8_t>(x), b[5] = static_cast<uint8_t>(static_cast<uint16_t>(x) >> 8);
    b[6] = static_cast<uint8_t>(y), b[7] = static_cast<uint8_t>(static_cast<uint16_t>(y) >> 8);
    return {9, b};
}

}  // namespace seed

}  // namespace extfuzz

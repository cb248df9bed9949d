// The input of the extension fuzz target, shared with its seed corpus:
//   u8 choice of the class (low 2 bits): 0 the target's reading kind, 1 the base class, 2 a name
//      read next (u8 length, the bytes), 3 a class of the registry by a u32 key (the registry name
//      whose stable hash comes first at or after the key, so adding a registry line moves only the
//      keys that fall to it); the bits above them choose the codes that close and separate the
//      arguments of the expressions written ((choice >> 2) % 5 in ENDINGS, 0 the usual pair);
//   u8 flags (0x1 unicode, 0x2 sprite part, 0x4 movement part, 0x8 pause a tick, 0x10 a frame of
//      other objects around the fuzzed ones, 0x20 a run view with a renderer, 0x40 actives on each
//      extension movement, one destroyed after the first tick and its slot taken by a newcomer after
//      the second);
//   i32 version, i32 private value, u16 block length, the block;
//   records: u8 head (0x1 condition, 0x2 negated), u8 own number, u8 parameter count,
//            each parameter: u8 code, u8 length, the bytes.
// An expression parameter's first byte is its comparison code; the others are an expression program
// (see expressionOf in fuzz_extensions.cpp): integers (small, or any after -128), doubles, strings, parentheses, the
// extension's own expressions with arguments, unary minus and the operators.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "EventWriter.h"

namespace extfuzz {

enum Choice : uint8_t { READING_KIND = 0, BASE_CLASS = 1, BY_NAME = 2, BY_REGISTRY_KEY = 3 };
enum Flags : uint8_t {
    UNICODE = 0x1, SPRITE = 0x2, MOVEMENT = 0x4, PAUSE = 0x8, SURROUNDINGS = 0x10, VIEW = 0x20, MOVERS = 0x40
};
// The object-info handles of the actives of MOVERS, from this one, one per module in this order.
constexpr int FIRST_MOVER = 10;
inline const char16_t* const MOVER_MODULES[] = {
    u"quandrel-circular", u"quandrel-regpolygon", u"quandrel-sinewave", u"quandrel-simple_ellipse", u"quandrel-invaders",
    u"quandrel-vector", u"quandrel-presentation", u"spaceship", u"quandrel-dragdrop", u"inandout"};

// The ending codes expressions are written with: the usual pair, the pair swapped, two negative
// codes, and codes with a low half, positive and negative (data files do not agree on them).
inline constexpr ExpressionEndings ENDINGS[] = {ExpressionEndings::usual(), ExpressionEndings::swapped(),
                                                ExpressionEndings::negative(), {0x00140005, 0x00160007},
                                                {-0x00020001, -0x00010001}};
inline ExpressionEndings endingsOf(uint8_t choice) { return ENDINGS[(choice >> 2) % std::size(ENDINGS)]; }

struct Param {
    uint8_t code = 0;
    std::vector<uint8_t> bytes;
};
struct Record {
    bool condition = false, negated = false;
    uint8_t number = 0;
    std::vector<Param> params;
};
struct Input {
    uint8_t choice = READING_KIND;
    std::string name;    // BY_NAME
    uint32_t key = 0;    // BY_REGISTRY_KEY
    uint8_t flags = 0;
    int32_t version = 0, privateValue = 0;
    std::vector<uint8_t> block;
    std::vector<Record> records;
};

// A stable hash of a class name (FNV-1a over its lower-case ASCII), the same on every build.
inline uint32_t nameHash(const std::u16string& name) {
    uint32_t h = 2166136261u;
    for (char16_t c : name) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        h = (h ^ static_cast<uint32_t>(c & 0xFF)) * 16777619u;
        h = (h ^ static_cast<uint32_t>(c >> 8)) * 16777619u;
    }
    return h;
}

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> encode(const Input& in) {
    std::vector<uint8_t> out = {in.choice};
    if ((in.choice & 3) == BY_NAME) {
        out.push_back(static_cast<uint8_t>(std::min<size_t>(in.name.size(), 255)));
        out.insert(out.end(), in.name.begin(), in.name.begin() + static_cast<long>(std::min<size_t>(in.name.size(), 255)));
    } else if ((in.choice & 3) == BY_REGISTRY_KEY) {
        put32(out, in.key);
    }
    out.push_back(in.flags);
    put32(out, static_cast<uint32_t>(in.version));
    put32(out, static_cast<uint32_t>(in.privateValue));
    size_t length = std::min<size_t>(in.block.size(), 0xFFFF);
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.insert(out.end(), in.block.begin(), in.block.begin() + static_cast<long>(length));
    for (const Record& r : in.records) {
        out.push_back(static_cast<uint8_t>((r.condition ? 1 : 0) | (r.negated ? 2 : 0)));
        out.push_back(r.number);
        out.push_back(static_cast<uint8_t>(std::min<size_t>(r.params.size(), 255)));
        for (const Param& p : r.params) {
            out.push_back(p.code);
            size_t n = std::min<size_t>(p.bytes.size(), 255);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), p.bytes.begin(), p.bytes.begin() + static_cast<long>(n));
        }
    }
    return out;
}

// Reads what the bytes hold; missing bytes end the input.
inline Input decode(const uint8_t* data, size_t size) {
    constexpr size_t MAX_RECORDS = 24, MAX_PARAMS = 20;
    Input in;
    size_t at = 0;
    auto take = [&](uint8_t& v) {
        if (at >= size) return false;
        v = data[at++];
        return true;
    };
    auto take32 = [&](uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; i++) {
            uint8_t b = 0;
            if (!take(b)) return false;
            v |= static_cast<uint32_t>(b) << (8 * i);
        }
        return true;
    };
    if (!take(in.choice)) return in;
    if ((in.choice & 3) == BY_NAME) {
        uint8_t n = 0;
        if (!take(n)) return in;
        size_t len = std::min<size_t>(n, size - at);
        in.name.assign(reinterpret_cast<const char*>(data + at), len);
        at += len;
    } else if ((in.choice & 3) == BY_REGISTRY_KEY && !take32(in.key)) {
        return in;
    }
    uint32_t version = 0, privateValue = 0;
    uint8_t lo = 0, hi = 0;
    if (!take(in.flags) || !take32(version) || !take32(privateValue) || !take(lo) || !take(hi)) return in;
    in.version = static_cast<int32_t>(version);
    in.privateValue = static_cast<int32_t>(privateValue);
    size_t length = std::min<size_t>(static_cast<size_t>(lo | (hi << 8)), size - at);
    in.block.assign(data + at, data + at + length);
    at += length;
    uint8_t head = 0, number = 0, count = 0;
    while (in.records.size() < MAX_RECORDS && take(head) && take(number) && take(count)) {
        Record r;
        r.condition = (head & 1) != 0;
        r.negated = (head & 2) != 0;
        r.number = number;
        for (int i = 0; i < count && r.params.size() < MAX_PARAMS; i++) {
            Param p;
            uint8_t n = 0;
            if (!take(p.code) || !take(n)) break;
            size_t len = std::min<size_t>(n, size - at);
            p.bytes.assign(data + at, data + at + len);
            at += len;
            r.params.push_back(std::move(p));
        }
        in.records.push_back(std::move(r));
    }
    return in;
}

}  // namespace extfuzz

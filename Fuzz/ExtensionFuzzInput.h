// The input of the extension fuzz target, shared with its seed corpus: a choice of extension class,
// an application flag byte, a data block, then records of the extension's own conditions and
// actions with their parameters:
//   u8 kind, u8 flags (0x1 unicode, 0x2 sprite part, 0x4 movement part, 0x8 pause a tick),
//   u16 block length, the block,
//   records: u8 head (0x1 condition, bits 1-3 the own number), u8 parameter count,
//            each parameter: u8 code, u8 length, the bytes.
// An expression code takes its bytes as a comparison code and an integer; code 0 is an expression
// of the extension's own expression (length & 7) whose arguments are the bytes, one each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace extfuzz {

struct Param {
    uint8_t code = 0;
    std::vector<uint8_t> bytes;
};
struct Record {
    bool condition = false;
    uint8_t number = 0;
    std::vector<Param> params;
};
struct Input {
    uint8_t kind = 0, flags = 0;
    std::vector<uint8_t> block;
    std::vector<Record> records;
};

inline std::vector<uint8_t> encode(const Input& in) {
    std::vector<uint8_t> out = {in.kind, in.flags, static_cast<uint8_t>(in.block.size() & 0xFF),
                                static_cast<uint8_t>(in.block.size() >> 8)};
    out.insert(out.end(), in.block.begin(), in.block.end());
    for (const Record& r : in.records) {
        out.push_back(static_cast<uint8_t>((r.condition ? 1 : 0) | ((r.number & 7) << 1)));
        out.push_back(static_cast<uint8_t>(r.params.size()));
        for (const Param& p : r.params) {
            out.push_back(p.code);
            out.push_back(static_cast<uint8_t>(p.bytes.size()));
            out.insert(out.end(), p.bytes.begin(), p.bytes.end());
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
    uint8_t lo = 0, hi = 0;
    if (!take(in.kind) || !take(in.flags) || !take(lo) || !take(hi)) return in;
    size_t length = std::min<size_t>(static_cast<size_t>(lo | (hi << 8)), size - at);
    in.block.assign(data + at, data + at + length);
    at += length;
    uint8_t head = 0, count = 0;
    while (in.records.size() < MAX_RECORDS && take(head) && take(count)) {
        Record r;
        r.condition = (head & 1) != 0;
        r.number = static_cast<uint8_t>((head >> 1) & 7);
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

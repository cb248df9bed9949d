// Seeds of the text box with text files for the extension fuzz target: its block as a field and as a
// view, in both encodings and cut short, with every condition, every action (files by names of
// letters, sizes and positions of the whole 32-bit range) and every expression read back as text.
#include "ExtJxEditBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_jxedit {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;
using extfuzz::seed::letters;
using extfuzz::seed::wide;

// The kind's own expression n, without arguments.
Param jxOwn(uint8_t n) { return {22, {0, 3, n, 0, 0}}; }
// A position in the frame (x, y), no parent.
Param jxPlace(int16_t x, int16_t y) {
    std::vector<uint8_t> b(22, 0);
    b[0] = b[1] = 0xFF;
    b[4] = static_cast<uint8_t>(x), b[5] = static_cast<uint8_t>(static_cast<uint16_t>(x) >> 8);
    b[6] = static_cast<uint8_t>(y), b[7] = static_cast<uint8_t>(static_cast<uint16_t>(y) >> 8);
    return {9, b};
}

Seeds jxeditSeeds() {
    Seeds seeds;
    struct Shape {
        int32_t flags;
        bool unicode;
        size_t cut;  // bytes kept of the block; 0 keeps all
    } shapes[] = {{0x2000 | 0x80 | 0x40, true, 0}, {0x20 | 0x04 | 0x10, false, 0}, {0x20 | 0x100, true, 7}, {-1, false, 60}};
    for (const Shape& s : shapes) {
        gvdwriter::JxEditBlock b;
        b.flags = s.flags;
        b.width = s.flags < 0 ? int16_t{-300} : int16_t{120};
        Input in = extfuzz::ofKind("jxedit");
        in.flags = static_cast<uint8_t>(extfuzz::SURROUNDINGS | extfuzz::SPRITE | extfuzz::VIEW | (s.unicode ? extfuzz::UNICODE : 0));
        in.block = b.bytes(s.unicode);
        if (s.cut != 0) in.block.resize(s.cut);
        for (uint8_t n = 0; n <= 7; n++) in.records.push_back({true, n == 2, n, {}});
        in.records.push_back({false, false, 4, {letters(6)}});
        for (uint8_t n = 0; n <= 36; n++) {
            std::vector<Param> params = {n <= 4 ? letters(static_cast<uint8_t>(n % 3 + 1)) : wide(n % 2 == 0 ? INT32_MIN : INT32_MAX)};
            if (n == 24) params = {jxPlace(-32768, 32767)};
            in.records.push_back({false, false, n, params});
        }
        in.records.push_back({false, false, 27, {integer(0)}});
        // Every expression read as the text of action 4, and one past the last.
        for (uint8_t n = 0; n <= 11; n++) in.records.push_back({false, false, 4, {jxOwn(n)}});
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

extfuzz::SeedEntry jxedit("jxedit", jxeditSeeds);

}  // namespace corpus_extensions_jxedit

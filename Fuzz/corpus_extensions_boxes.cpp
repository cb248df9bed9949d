// Seeds of the drawn boxes for the extension fuzz target: a box of each kind in both encodings
// (a button that toggles, a hyperlink, a container that follows, a repeated image, a damaged text
// size), its conditions, every action number with colour values of both markings, and its
// expressions, drawn on the run view.
#include "ExtBoxesBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_boxes {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::seed::integer;
using extfuzz::seed::own;

Param letters(uint8_t count) {
    Param p{45, {0, 2, count}};
    for (uint8_t i = 0; i < count; i++) p.bytes.push_back(static_cast<uint8_t>('a' + i));
    p.bytes.push_back(0);
    return p;
}

std::vector<gvdwriter::BoxBlock> blocks() {
    gvdwriter::BoxBlock button;
    button.width = 60, button.height = 24;
    button.flags = 0x100000 | 0x200000 | 0x800000 | 0x10000 | 0x20 | 0x2;
    button.fillColor = 15, button.borderColor1 = 20, button.borderColor2 = 0x80000000;
    button.image = 0;
    button.text = u"Push\\nme";
    gvdwriter::BoxBlock link = button;
    link.flags = 0x4000 | 0x2000 | 0x40000 | 0x40000000;
    link.hyperlinkColor = 0xFFFF;
    link.textColor = 99;
    gvdwriter::BoxBlock container = button;
    container.width = 300, container.height = 200;
    container.flags = 0x1000 | 0x2000 | 0x20000 | 0x100;
    container.marginLeft = -40, container.marginRight = 400;
    gvdwriter::BoxBlock damaged = button;
    damaged.textSizeOverride = -3;
    gvdwriter::BoxBlock tiny = button;
    tiny.width = 2, tiny.height = -5;
    tiny.flags = 0x40000 | 0x80000000 | 0x100000;
    return {button, link, container, damaged, tiny};
}

Seeds boxSeeds(const char* kind) {
    Seeds seeds;
    size_t k = 0;
    for (const gvdwriter::BoxBlock& block : blocks())
        for (bool unicode : {false, true}) {
            Input in = extfuzz::ofKind(kind);
            in.flags = static_cast<uint8_t>(extfuzz::SURROUNDINGS | extfuzz::SPRITE | extfuzz::VIEW |
                                            (unicode ? extfuzz::UNICODE : 0) | (k++ % 3 == 0 ? extfuzz::PAUSE : 0));
            in.block = gvdwriter::boxBlock(block, unicode);
            if (k % 4 == 3) in.block.resize(in.block.size() / 2);
            for (uint8_t n = 0; n <= 8; n++) in.records.push_back({true, n == 2, n, {}});
            for (uint8_t n = 0; n <= 78; n++) {
                std::vector<Param> params = {integer(static_cast<int8_t>(n % 2 != 0 ? -128 + n : n)), integer(30)};
                if (n == 55 || n == 56) params = {letters(static_cast<uint8_t>(n % 5))};
                in.records.push_back({false, false, n, params});
            }
            for (uint8_t n = 0; n <= 37; n += 3) in.records.push_back({false, false, 51, {own(n, -115)}});
            in.records.push_back({false, false, 36, {own(36, 13)}});
            seeds.push_back(extfuzz::encode(in));
        }
    return seeds;
}

extfuzz::SeedEntry boxA("JxBoxA", [] { return boxSeeds("JxBoxA"); });
extfuzz::SeedEntry boxB("JxBoxB", [] { return boxSeeds("JxBoxB"); });

}  // namespace corpus_extensions_boxes

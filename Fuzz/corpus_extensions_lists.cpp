// Seeds of the list and picture objects for the extension fuzz target: list blocks whole, cut
// short and with a negative count in both encodings, then line operations with numbers in and out
// of range, finds, sorting, loads of missing files and the picker's actions; picture blocks whole
// and short, then sizes, zooms, hot spots, angles, look-at, flips and the album.
#include "ExtListBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_lists {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;
using extfuzz::seed::letters;
using extfuzz::seed::own;

Record listAct(uint8_t n, std::vector<Param> params) { return {false, false, n, std::move(params)}; }
Record listCnd(uint8_t n) { return {true, false, n, {}}; }

// Returns eight seeds: three list blocks in each of the two encodings, then two picture blocks.
// The records are the same for the blocks of one kind, so seeds of a kind differ by their block
// alone.
Seeds listSeeds() {
    Seeds seeds;
    constexpr uint8_t AROUND = extfuzz::SURROUNDINGS | extfuzz::SPRITE | extfuzz::VIEW;
    for (bool unicode : {false, true}) {
        gvdwriter::ListBlock b;
        b.lines = {u"beta", u"Alpha", u"alpha"};
        b.flags = 0x04;
        // The numbering base follows the encoding, so the same line numbers below are tried on a
        // zero-based block in one encoding and on a one-based block in the other, without doubling
        // the seeds.
        b.oneBased = unicode;
        std::vector<uint8_t> whole = gvdwriter::listBlock(b, unicode);
        // Set after whole is built, so whole keeps its own count. Only the third block, built
        // again from the same three lines, carries -2.
        b.count = -2;
        for (const std::vector<uint8_t>& block :
             {whole, std::vector<uint8_t>(whole.begin(), whole.end() - 3), gvdwriter::listBlock(b, unicode)}) {
            Input in = extfuzz::ofKind("jxlist");
            in.flags = AROUND;
            in.block = block;
            // The block holds three lines, so -3 and -5 lie before the first line under either
            // base, and 50, 99 and 100 lie well past the last.
            in.records = {listAct(6, {letters(2)}), listAct(7, {integer(-3), letters(1)}), listAct(7, {integer(99), letters(3)}),
                          listAct(30, {integer(1), letters(4)}), listAct(30, {integer(-1), letters(1)}),
                          listAct(29, {own(16, 0), integer(7)}), listAct(8, {integer(2)}), listAct(8, {integer(50)}),
                          listAct(9, {integer(100)}), listAct(23, {integer(-5)}), listAct(24, {}), listAct(22, {}),
                          listAct(0, {letters(3)}), listAct(4, {letters(0)}), listAct(11, {}), listAct(10, {}),
                          listAct(18, {integer(-4)}), listAct(31, {}), listAct(5, {}), listAct(6, {letters(1)}),
                          listCnd(3), listCnd(0), listCnd(9)};
            // Action 6 took letters above and here takes the result of expression n. The argument
            // is n - 2, so it runs from -2 for expression 0, through 0 for expression 2, to 16 for
            // expression 18.
            for (uint8_t n = 0; n <= 18; n++) in.records.push_back(listAct(6, {own(n, static_cast<int8_t>(n) - 2)}));
            seeds.push_back(extfuzz::encode(in));
        }
    }
    const std::vector<uint8_t> picture = gvdwriter::pictureBlock({40, 30, 0x10181, u"none.png"}, false);
    // The second block keeps only the first ten bytes, so the picture block must never become
    // shorter than that or the iterator range is invalid.
    for (const std::vector<uint8_t>& block : {picture, std::vector<uint8_t>(picture.begin(), picture.begin() + 10)}) {
        Input in = extfuzz::ofKind("jxpica");
        in.flags = AROUND;
        in.block = block;
        in.records = {listAct(3, {integer(50), integer(-5)}), listAct(2, {integer(3), integer(4)}), listAct(4, {integer(-90)}),
                      listAct(29, {integer(127)}), listAct(30, {integer(0)}), listAct(31, {integer(-128)}),
                      listAct(32, {integer(0), integer(10), integer(1)}), listAct(32, {integer(10), integer(10), integer(0)}),
                      listAct(19, {integer(5), integer(5)}), listAct(15, {}), listAct(16, {}), listAct(17, {}),
                      listAct(18, {}), listAct(20, {integer(-7)}), listAct(21, {integer(9)}), listAct(24, {}),
                      listAct(25, {}), listAct(27, {}), listAct(28, {}), listAct(1, {}), listAct(0, {letters(4)}),
                      listAct(26, {integer(1), integer(2), integer(3), integer(4), integer(5), integer(6), integer(7)}),
                      listCnd(0), listCnd(3)};
        for (uint8_t n = 6; n <= 14; n++) in.records.push_back(listAct(n, {}));
        // Action 20, given -7 above, now takes expressions 0 to 15, each with the argument 1. They
        // come last, after the other actions have changed the object.
        for (uint8_t n = 0; n <= 15; n++) in.records.push_back(listAct(20, {own(n, 1)}));
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

// The entry's name is not a kind: its seeds name jxlist and jxpica themselves through ofKind.
extfuzz::SeedEntry lists("lists", listSeeds);

}  // namespace corpus_extensions_lists

// Seeds of the button object with switch and bitmap kinds for the extension fuzz target: the block
// of each kind (and of a kind outside the list) in both encodings, whole, cut short and empty, over
// a run view so the controls are drawn, with every condition, action and expression of the kind,
// positions and sizes of any value among them.
#include "ExtJxButtonBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_jxbutton {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;
using extfuzz::seed::letters;
using extfuzz::seed::place;
using extfuzz::seed::wide;

Record jxAct(uint8_t n, std::vector<Param> params = {}) { return {false, false, n, std::move(params)}; }

Seeds jxButtonSeeds() {
    Seeds seeds;
    for (bool unicode : {false, true})
        for (int16_t kind : {0, 1, 2, 3, 4, 9}) {
            gvdwriter::JxButtonBlock b;
            b.kind = kind;
            b.flags = kind == 4 ? 0x1 : 0;
            b.images = {0, 1, -1};
            b.text = u"Go";
            const std::vector<uint8_t> whole = b.bytes(unicode);
            for (const std::vector<uint8_t>& block :
                 {whole, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)),
                  std::vector<uint8_t>{}}) {
                Input in = extfuzz::ofKind("jxbutton");
                in.flags = extfuzz::VIEW | extfuzz::SPRITE | extfuzz::PAUSE | (unicode ? extfuzz::UNICODE : 0);
                in.block = block;
                for (uint8_t n = 0; n < 6; n++) in.records.push_back({true, false, n, {}});
                in.records.push_back(jxAct(0, {letters(4)}));
                in.records.push_back(jxAct(5, {place(-32768, 32767)}));
                in.records.push_back(jxAct(6, {wide(INT32_MIN)}));
                in.records.push_back(jxAct(7, {wide(INT32_MAX)}));
                in.records.push_back(jxAct(12, {wide(INT32_MIN)}));
                in.records.push_back(jxAct(13, {wide(INT32_MAX)}));
                for (uint8_t n : {1, 2, 3, 14, 15, 16}) in.records.push_back(jxAct(n));
                // Each expression read as the text of action 0, the last with its argument.
                for (uint8_t n = 0; n < 5; n++) in.records.push_back(jxAct(6, {{22, {0, 3, n, 0, 0}}}));
                in.records.push_back(jxAct(0, {extfuzz::seed::own(5, 7)}));
                in.records.push_back(jxAct(6, {integer(-1)}));
                seeds.push_back(extfuzz::encode(in));
            }
        }
    return seeds;
}

extfuzz::SeedEntry jxButton("jxbutton", jxButtonSeeds);

}  // namespace corpus_extensions_jxbutton

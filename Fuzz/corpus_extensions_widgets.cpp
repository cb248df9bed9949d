// Seeds of the widget family's native controls for the extension fuzz target: the button's block of
// both versions, the two edit boxes' blocks, each in both encodings, whole, cut short and empty,
// with every condition, action and expression of the kind, over a run view so the controls are
// drawn and take the focus.
#include "ExtWidgetsBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_widgets {

using extfuzz::Input;
using extfuzz::Record;
using extfuzz::seed::integer;
using extfuzz::seed::letters;

Record widgetAct(uint8_t n, std::vector<extfuzz::Param> params = {}) { return {false, false, n, std::move(params)}; }
Record widgetCnd(uint8_t n) { return {true, false, n, {}}; }

// The kind over each block, whole, cut in the middle and empty, with its conditions, actions (the
// colour and text ones given a parameter) and its expression.
void addWidgetSeeds(Seeds& seeds, const char* kind, const std::vector<uint8_t>& whole, bool unicode, int32_t version,
                    uint8_t textAction, uint8_t colourAction, uint8_t actions) {
    for (const std::vector<uint8_t>& block :
         {whole, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)),
          std::vector<uint8_t>{}}) {
        Input in = extfuzz::ofKind(kind);
        in.flags = extfuzz::VIEW | extfuzz::SPRITE | (unicode ? extfuzz::UNICODE : 0);
        in.version = version;
        in.block = block;
        for (uint8_t n = 0; n < 5; n++) in.records.push_back(widgetCnd(n));
        for (uint8_t n = 0; n <= actions; n++) {
            if (n == textAction)
                in.records.push_back(widgetAct(n, {letters(3)}));
            else if (n == colourAction)
                in.records.push_back(widgetAct(n, {integer(-1)}));
            else
                in.records.push_back(widgetAct(n));
        }
        in.records.push_back(widgetAct(0, {{22, {0, 3, 0, 0, 0}}}));
        seeds.push_back(extfuzz::encode(in));
    }
}

Seeds widgetSeeds() {
    Seeds seeds;
    for (bool unicode : {false, true}) {
        gvdwriter::NativeButtonBlock button;
        button.type = 2;
        button.images = {-1, 0, 1, -1};
        button.text = u"Go";
        for (int32_t version : {0, 1}) {
            button.version = version;
            addWidgetSeeds(seeds, "iOSButton", button.bytes(unicode), unicode, version, 2, 255, 5);
        }
        gvdwriter::NativeSingleEditBlock single;
        single.keyboard = 4;
        single.flags = 0x0B;  // slide, visible, secure
        single.text = u"12";
        single.placeholder = u"PIN";
        addWidgetSeeds(seeds, "iOSSingleEdit", single.bytes(unicode), unicode, 0, 5, 2, 6);
        gvdwriter::NativeMultipleEditBlock multiple;
        multiple.flags = 0x2F;  // all of them
        multiple.gotoSpeed = 99;
        multiple.text = u"one\ntwo";
        addWidgetSeeds(seeds, "iOSMultipleEdit", multiple.bytes(unicode), unicode, 0, 5, 0, 6);
    }
    return seeds;
}

extfuzz::SeedEntry widgets("widgets", widgetSeeds);

}  // namespace corpus_extensions_widgets

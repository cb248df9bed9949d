// Seeds of the input kinds for the extension fuzz target: the input dialog object's dialogs asked
// under a view (closed by the application's end) and its number read from letters and from the
// default numbers of the whole 32-bit range; the joystick control object's starts, positions,
// coordinates and mask; the window control object's conditions, border colour and expressions.
#include "ExtensionSeeds.h"

namespace corpus_extensions_jxinput {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;
using extfuzz::seed::letters;
using extfuzz::seed::place;
using extfuzz::seed::wide;

// The kind's own expression n, without arguments.
Param own(uint8_t n) { return {22, {0, 3, n, 0, 0}}; }
Record act(uint8_t n, std::vector<Param> params) { return {false, false, n, std::move(params)}; }
Record cnd(uint8_t n, bool negated = false) { return {true, negated, n, {}}; }

Input around(const char* kind, uint8_t flags) {
    Input in = extfuzz::ofKind(kind);
    in.flags = flags;
    return in;
}

Seeds inputSeeds() {
    Seeds seeds;
    constexpr uint8_t AROUND = extfuzz::SURROUNDINGS | extfuzz::SPRITE;
    {
        // Every dialog kind under a view, two of them waiting, closed unanswered at the end.
        Input in = around("jxinput", AROUND | extfuzz::VIEW | extfuzz::PAUSE);
        in.records = {act(5, {letters(3)}), act(7, {letters(2)}), act(8, {wide(5000)}), act(9, {integer(-1)})};
        for (uint8_t n = 0; n <= 5; n++) in.records.push_back(act(n, {letters(n), letters(5)}));
        in.records.push_back(cnd(0));
        in.records.push_back(cnd(1, true));
        in.records.push_back(cnd(2));
        seeds.push_back(extfuzz::encode(in));
    }
    {
        // The number read from letters, from default numbers and from nothing.
        Input in = around("jxinput", AROUND);
        for (int32_t v : {INT32_MIN, -12, 0, 7, INT32_MAX}) {
            in.records.push_back(act(6, {wide(v)}));
            in.records.push_back(act(6, {own(1)}));
        }
        for (uint8_t count : {0, 1, 5}) {
            in.records.push_back(act(5, {letters(count)}));
            in.records.push_back(act(6, {own(1)}));
            in.records.push_back(act(5, {own(0)}));
            in.records.push_back(act(7, {own(2)}));
            in.records.push_back(act(6, {own(3)}));
        }
        seeds.push_back(extfuzz::encode(in));
    }
    {
        Input in = around("JoystickControl", AROUND | extfuzz::PAUSE);
        in.records = {act(0, {}), act(2, {integer(1), integer(1), integer(1), integer(1)}), act(2, {integer(0), integer(0), integer(0), integer(1)}),
                      act(3, {place(-32768, 32767)}), act(4, {place(5, -5)}), act(5, {place(0, 0)}), act(1, {}), act(12, {wide(0x1EF)})};
        for (uint8_t n = 6; n <= 11; n++) in.records.push_back(act(n, {wide(n % 2 == 0 ? INT32_MIN : INT32_MAX)}));
        for (uint8_t n = 0; n <= 6; n++) in.records.push_back(act(6, {own(n)}));
        seeds.push_back(extfuzz::encode(in));
    }
    {
        Input in = around("jxwctrl", AROUND | extfuzz::VIEW);
        for (uint8_t n = 0; n <= 6; n++) in.records.push_back(cnd(n, n == 3));
        in.records.push_back(act(23, {wide(0x7F123456)}));
        in.records.push_back(act(22, {integer(3)}));
        // Each expression read as the colour of action 23.
        for (uint8_t n = 0; n <= 15; n++) in.records.push_back(act(23, {own(n)}));
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

extfuzz::SeedEntry input("input", inputSeeds);

}  // namespace corpus_extensions_jxinput

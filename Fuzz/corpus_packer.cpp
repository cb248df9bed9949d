/*
 * Supplies JSON game descriptions as seeds: an optional demo from disk, one broad valid game, then
 * short texts that each break a rule. Every text goes through the add lambda, which stores its
 * characters as bytes without a closing zero. The texts are raw literals, so the escape inside one
 * key stays as six characters for the JSON reader to decode.
 */
#include <fstream>
#include <iterator>
#include <string>

#include "Corpora.h"

namespace corpus_packer {
Seeds packerSeeds() {
    Seeds seeds;
    auto add = [&](const std::string& text) { seeds.emplace_back(text.begin(), text.end()); };
#ifdef GVD_DEMO_DESCRIPTION
    // Binary mode keeps line endings as they are on disk. If the file can't be opened, the
    // iterators give an empty string and an empty seed is still added.
    std::ifstream demo(GVD_DEMO_DESCRIPTION, std::ios::binary);
    add(std::string(std::istreambuf_iterator<char>(demo), std::istreambuf_iterator<char>()));
#endif
    // A game of one of each place a field stands in.
    add(R"j({"name": "Fields", "unicode": false, "window": {"width": 320, "height": 240},
        "globals": {"values": [1, -2147483648, 4294967295], "strings": ["a"]},
        "images": [{"handle": 1, "xSpot": -32768, "ySpot": 0, "palette": {"r": "#FF0000", "g": "#00ff00"}, "rows": ["rg", "gr"]}],
        "fonts": [{"handle": 0, "face": "Arial", "size": 12, "bold": false}],
        "players": {"score": 0, "lives": 3},
        "sounds": [{"handle": 0, "name": "Click", "synth": "click"}],
        "objects": [
            {"handle": 1, "name": "Ball", "type": "active", "fadeIn": {"code": "ZIGZ", "params": [1, 2, 3]},
             "movements": [{"kind": "path", "steps": [{"dx": 4, "dy": 0, "speed": 20}]}],
             "animations": [{"number": 0, "directions": [{"direction": 8, "frames": [1, 1]}]}]},
            {"handle": 2, "name": "Floor", "type": "quickBackdrop", "shape": "ellipse", "width": 40, "height": 8,
             "gradient": {"from": "#00FF00", "to": "#0000ff", "vertical": true}},
            {"handle": 3, "name": "Wall", "type": "backdrop", "collision": "mask", "image": 1, "obstacle": 2},
            {"handle": 4, "name": "Note", "type": "text", "width": 100, "height": 20,
             "paragraphs": [{"text": "Hello", "align": "centre", "colour": "#FFFFFF"}]},
            {"handle": 5, "name": "Tally", "type": "counter", "display": "hbar", "width": 40, "height": 12, "max": 9},
            {"handle": 8, "name": "Names", "type": "extension", "extension": "jxlist", "lines": ["a", "b"]}],
        "gameService": {"achievements": [{"identifier": "first", "title": "First"}]},
        "sideFiles": [{"name": "levels.txt", "lines": ["one"]}],
        "frames": [{"name": "One", "width": 320, "height": 240, "background": "#000000",
            "layers": [{"name": "L", "backdrops": [{"object": 2, "x": 0, "y": 200}, {"object": 3, "x": 0, "y": 0}],
                        "objects": [{"object": 4, "x": 10, "y": 10}, {"object": 8, "x": 10, "y": 40}],
                        "actives": [{"object": 1, "x": 50, "y": 60}]}],
            "events": [{"conditions": [{"number": -1}],
                        "actions": [{"number": 3, "params": [{"global": 1}, {"expression": [14]}]}]}]}]})j");
    // What the reader refuses: a field twice (under another escape), nesting, a colour, a width.
    add(R"j({"name": "a", "n\u0061me": "b", "frames": [{"width": 1, "height": 1}]})j");
    // The repeated key sits under nested arrays, so a duplicate check made only on the outer
    // objects would miss it.
    add(R"j({"frames": [{"width": 1, "height": 1, "deep": [[[[[[[[{"a": 1, "a": 2}]]]]]]]]}]})j");
    // Both colours have six characters after the hash, so a length check passes them. A sign and a
    // 0x prefix are also accepted by common number parsers such as strtol in base 16, so each
    // character has to be checked as a hex digit.
    add(R"j({"borderColour": "#-00001", "frames": [{"width": 1, "height": 1, "background": "#0x1234"}]})j");
    // 70000 is above 65535, the most 16 bits can hold. 4294967296 is one more than the largest
    // global value in the full game above, and would wrap to 0 in 32 bits.
    add(R"j({"window": {"width": 70000}, "globals": {"values": [4294967296]}, "frames": [{"width": 1, "height": 1}]})j");
    // The brackets balance, so this is well-formed JSON and only a depth limit can refuse it; a
    // recursive reader without one would use stack for all 600 levels.
    add(std::string(600, '[') + std::string(600, ']'));
    // The object is complete and valid by itself; the error shows only if the reader checks what
    // follows the closing brace.
    add(R"j({"frames": [{"width": 1, "height": 1}]} trailing)j");
    return seeds;
}

CorpusRegistration registration("fuzz_packer", packerSeeds);
}  // namespace corpus_packer

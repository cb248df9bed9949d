#include "EventRecords.h"
#include "ExtensionSeeds.h"

namespace extfuzz {

std::map<std::string, std::function<Seeds()>>& seedEntries() {
    static std::map<std::string, std::function<Seeds()>> entries;
    return entries;
}

}  // namespace extfuzz

namespace corpus_extensions {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;

// An expression parameter (code 22) of the comparison code and the program bytes.
Param expression(std::vector<uint8_t> program, uint8_t comparison = 0) {
    program.insert(program.begin(), comparison);
    return {22, std::move(program)};
}

// Records of every parameter kind the readers take, short and whole, for the reading kind, the base
// class, a name that makes nothing and a registry key, with and without a data block and around
// other objects drawn through a run view.
Seeds hostSeeds() {
    Seeds seeds;
    const std::vector<Param> params = {
        {24, {0xFF, 0, 0, 0}},                       // colour
        {24, {0xFF}},                                // a short colour
        {10, {3, 0}},                                // animation
        {29, {17, 0}},                               // direction
        {40, {'a', 'b', 'c', 0}},                    // file name
        {40, {'x', 'y'}},                            // without its end
        {63, {'d', 'e', 0}},                         // 8-bit file name
        {2, {0xB8, 0x0B, 0, 0, 0, 0, 0, 0, 4, 0}},   // time with a comparison code
        expression({0, 5}, 2),                       // the integer 5, compared
        {45, {0, 2, 3, 7, 4, 11}},                   // string expression of a string
        expression({1, 10, 5, 0, 3}),                // 2.5 - 3
        {14, {0x05, 0x80}},                          // small value
        {50, {7, 0, 0, 0, 0, 0, 1}},                 // extension data of one byte
        {50, {200, 0, 0, 0, 0, 0, 1, 2}},            // a length past the parameter
        {47, {1, 0, 2, 0, 3, 0, 4, 0}},              // zone
        {1, {0, 0, 1, 0, 32, 0}},                    // object
        {9, {0xFF, 0xFF, 0, 0, 10, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}},  // in the frame
        {9, {1, 0, 0, 0, 10, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 0, 0}},   // from the object
        // The extension's expression 2 of (10, (1 + 2)) plus 5, and its expression 0 of three
        // arguments (an expression of its own among them) that it does not read.
        expression({3, 2, 2, 0, 10, 0, 4, 0, 1, 1, 0, 2, 0, 0, 1, 0, 5, 0}),
        expression({3, 0, 3, 0, 1, 0, 3, 1, 1, 0, 7, 0, 0, 0, 5, 0, 0}),
        expression({3, 255, 0}),                     // its last own number, no arguments
    };
    struct Choice {
        uint8_t choice;
        const char* name;
    };
    const Choice choices[] = {{extfuzz::READING_KIND, ""}, {extfuzz::BASE_CLASS, ""}, {extfuzz::BY_NAME, "NoSuchKind"},
                              {extfuzz::BY_REGISTRY_KEY, ""}};
    const uint8_t flagSets[] = {0, extfuzz::UNICODE, extfuzz::SPRITE | extfuzz::PAUSE,
                                extfuzz::MOVEMENT | extfuzz::UNICODE,
                                extfuzz::SURROUNDINGS | extfuzz::VIEW | extfuzz::SPRITE};
    for (const Choice& c : choices) {
        for (uint8_t flags : flagSets) {
            Input in;
            in.choice = c.choice;
            in.name = c.name;
            in.key = 0x80000000u;
            in.flags = flags;
            in.version = flags;
            in.privateValue = -7;
            in.block = flags == 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>{3, 1, 0, 'h', 0, 0, 0, 0, 'i', 0};
            in.records.push_back({false, false, 1, params});
            in.records.push_back({true, false, 2, {params[8], params[7], params[15]}});
            in.records.push_back({true, true, 3, {params[10]}});
            in.records.push_back({false, false, 7, {params[0]}});   // raises condition 0
            in.records.push_back({false, false, 6, {}});            // pushes condition 1
            in.records.push_back({false, false, 200, {params[18]}});  // an own number past the kind's
            seeds.push_back(extfuzz::encode(in));
        }
    }
    // The other ending codes, with the extension's own expressions before a subtraction and taking
    // negative arguments, in parentheses: (own 9 - 5) * own 9(-5, 2), and own 9 - own 9(-5).
    const std::vector<Param> minus = {expression({4, 3, 9, 0, 5, 0, 5, 0, 9, 3, 9, 2, 5, 0, 5, 0, 0, 2, 0, 0}),
                                      expression({3, 9, 0, 5, 3, 9, 1, 5, 0, 5, 0, 0})};
    for (uint8_t endings = 1; endings < std::size(extfuzz::ENDINGS); endings++) {
        for (uint8_t choice : {extfuzz::READING_KIND, extfuzz::BASE_CLASS}) {
            Input in;
            in.choice = static_cast<uint8_t>(choice | endings << 2);
            in.records.push_back({false, false, 1, params});
            in.records.push_back({false, false, 2, minus});
            in.records.push_back({true, false, 3, {minus[1]}});
            seeds.push_back(extfuzz::encode(in));
        }
    }
    return seeds;
}

extfuzz::SeedEntry host("host", hostSeeds);

// Every entry's seeds, entry by entry in name order.
Seeds extensionSeeds() {
    Seeds seeds;
    for (const auto& [name, make] : extfuzz::seedEntries()) {
        Seeds more = make();
        seeds.insert(seeds.end(), more.begin(), more.end());
    }
    return seeds;
}

CorpusRegistration registration("fuzz_extensions", extensionSeeds);

}  // namespace corpus_extensions

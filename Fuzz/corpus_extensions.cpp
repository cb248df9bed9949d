#include "Corpora.h"
#include "EventRecords.h"
#include "ExtensionFuzzInput.h"

namespace {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;

// Records of every parameter kind the readers take, short and whole, for the reading kind and the
// base class, with and without a data block.
Seeds extensionSeeds() {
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
        {22, {2, 5, 0, 0, 0}},                       // expression
        {45, {0, 1}},                                // string expression of an integer
        {14, {0x05, 0x80}},                          // small value
        {50, {7, 0, 0, 0, 0, 0, 1}},                 // extension data of one byte
        {50, {200, 0, 0, 0, 0, 0, 1, 2}},            // a length past the parameter
        {47, {1, 0, 2, 0, 3, 0, 4, 0}},              // zone
        {1, {0, 0, 1, 0, 32, 0}},                    // object
        {9, std::vector<uint8_t>(22, 0)},            // a position in the frame
        {0, {10, 20}},                               // the extension's expression of two arguments
        {0, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (uint8_t kind : {0, 1}) {
        for (uint8_t flags : {0, 1, 2 | 8, 4 | 1}) {
            Input in;
            in.kind = kind;
            in.flags = flags;
            in.block = flags == 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>{3, 1, 0, 'h', 0, 0, 0, 0, 'i', 0};
            in.records.push_back({false, 1, params});
            in.records.push_back({true, 2, {params[8], params[7], params[14]}});
            in.records.push_back({false, 7, {params[0]}});  // raises condition 0
            in.records.push_back({false, 6, {}});            // pushes condition 1
            seeds.push_back(extfuzz::encode(in));
        }
    }
    return seeds;
}

CorpusRegistration registration("fuzz_extensions", extensionSeeds);

}  // namespace

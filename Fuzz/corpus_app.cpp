#include <fstream>
#include <iterator>

#include "AppWriter.h"
#include "Corpora.h"
#include "ExtensionApplication.h"
#include "ExtensionSeeds.h"

namespace corpus_app {
Seeds appSeeds() {
    Seeds seeds;
    for (bool unicode : {false, true}) {
        AppDescription d = plainApplication(3, unicode);
        d.editorPath = u"C:\\Games\\X\\x.edt";
        d.targetPath = u"C:\\Out\\x.gvd";
        d.frameHandles = std::vector<int>{2, -1, 0};
        d.globalValues = {1, 2, 3};
        d.globalStrings = {u"a", u"b"};
        d.extensionMaxHandles = 3;
        d.extensions = std::vector<ExtensionRecord>{{0, u"jxarray.ext", u"s"}, {1, u"Layer", u""}};
        d.embedded = {{u"data/a.txt", {1, 2, 3}}};
        d.header2Options = 0x40;
        d.orientation = 4;
        d.viewMode = 3;
        d.frames[0].password = u"pw";
        d.frames[1].fadeIn = std::vector<uint8_t>{1, 2};
        d.frames[2].events = std::vector<uint8_t>{0, 0};
        d.frames[2].virtualRect = std::vector<int32_t>{0, 0, 640, 480};
        d.frames[2].randomSeed = 5;
        d.frames[2].joystick = 1;
        d.imageBank = {1, 2, 3, 4};
        seeds.push_back(writeApplication(d));
        // An extension list whose second record is smaller than its fields, under the largest count:
        // the list ends there (it once read that record 32767 times).
        AppDescription damaged = plainApplication(1, unicode);
        damaged.extensionMaxHandles = 2;
        damaged.extensions = std::vector<ExtensionRecord>{{0, u"jxarray", u""}, {1, u"Layer", u"", 0}};
        damaged.extensionCount = 32767;
        seeds.push_back(writeApplication(damaged));
    }
    // Whole games: the one the packer makes for the demo, and the game the extension target plays
    // for each of its seeds, which uses every kind the engine hosts.
#ifdef GVD_DEMO_FILE
    std::ifstream demo(GVD_DEMO_FILE, std::ios::binary);
    std::vector<uint8_t> packed{std::istreambuf_iterator<char>(demo), std::istreambuf_iterator<char>()};
    if (!packed.empty()) seeds.push_back(std::move(packed));
#endif
    for (const auto& [name, make] : extfuzz::seedEntries()) {
        for (const std::vector<uint8_t>& seed : make()) {
            const extfuzz::Input in = extfuzz::decode(seed.data(), seed.size());
            seeds.push_back(extfuzz::application(in, extfuzz::namedClass(in).value_or(extfuzz::NAME)));
        }
    }
    return seeds;
}

CorpusRegistration registration("fuzz_app", appSeeds);
}  // namespace corpus_app

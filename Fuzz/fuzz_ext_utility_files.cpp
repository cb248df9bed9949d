// Any bytes as the file of the INI object and of the high-score table: both objects are made over
// it in a temporary Documents folder, changed, ticked, drawn and destroyed, which writes the file
// back. No crash, no read beyond the file, and what is written back reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "AppWriter.h"
#include "CExtension.h"
#include "CFile.h"
#include "CIni.h"
#include "CRun.h"
#include "CRunApp.h"
#include "ExtUtilityBlocks.h"
#include "FileWriting.h"
#include "ObjectWriter.h"
#include "RunClock.h"
#include "Utility/CRunjxhisc.h"
#include "Utility/CRunjxini.h"

namespace {

// Made once and kept to the end of the process, when it is removed.
const std::string& documents() {
    static const std::string* folder = [] {
        char pattern[] = "/tmp/gvd-fuzz-utility-XXXXXX";
        const char* made = mkdtemp(pattern);
        auto* f = new std::string(made != nullptr ? made : "/tmp/gvd-fuzz-utility");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        return f;
    }();
    return *folder;
}

// An application of one frame holding an INI object and a high-score table over "f.ini".
const std::vector<uint8_t>& application(bool unicode) {
    static std::vector<uint8_t> files[2];
    std::vector<uint8_t>& file = files[unicode ? 1 : 0];
    if (!file.empty()) return file;
    AppDescription d = plainApplication(1, unicode);
    gvdwriter::ObjectDefinition ini, table;
    ini.flags2 = table.flags2 = 0x8;
    ini.extension = gvdwriter::extensionBlock(0, 0, 0, gvdwriter::jxiniBlock(0, u"f.ini", unicode));
    gvdwriter::HiScoreBlock b;
    b.nbScores = 20;
    b.nameSize = 5;
    b.flags = 0x6;
    b.fileName = u"C:\\Games\\f.ini";
    table.extension = gvdwriter::extensionBlock(0, 0, 0, b.bytes(unicode));
    DataWriter w;
    gvdwriter::writeObjectInfos(w, {{1, 32, 0, 0, 0, u"Ini", ini.bytes()}, {2, 33, 0, 0, 0, u"Table", table.bytes()}});
    d.objectInfos = w.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, u"jxini"}, {1, u"jxhisc"}};
    d.extensionMaxHandles = 2;
    d.frames[0].levelObjects = std::vector<LevelObjectRecord>{{1, 1, 0, 0}, {2, 2, 0, 0}};
    file = writeApplication(d);
    return file;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

// The first byte chooses the data file's encoding and the operations; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 18)) return 0;
    const uint8_t ops = data[0];
    std::span<const uint8_t> bytes(data + 1, size - 1);
    const std::string path = documents() + "/f.ini";
    if (!platform::writeFileWhole(path, bytes)) return 0;
    const std::vector<uint8_t>& file = application((ops & 1) != 0);
    auto app = CRunApp::initWithFile(CFile::initWithBytes(file.data(), static_cast<int32_t>(file.size())));
    app->folders.documents = documents();
    if (!app->load()) return 0;
    ManualRunClock clock(1000);
    app->startApplication();
    app->run->setClock(&clock);
    if (!app->playApplication(false) || app->run == nullptr) return 0;
    CRun* run = app->run.get();
    run->rhNPlayers = 4;
    app->scores = {1000, 5, -3, 1 << 30};
    CRunjxini* ini = nullptr;
    CRunjxhisc* table = nullptr;
    for (CObject* ho : run->rhObjectList)
        if (auto* e = dynamic_cast<CExtension*>(ho)) {
            if (auto* i = dynamic_cast<CRunjxini*>(e->ext.get())) ini = i;
            if (auto* t = dynamic_cast<CRunjxhisc*>(e->ext.get())) table = t;
        }
    check(ini != nullptr && table != nullptr);
    // Values of the file, read as the events would, then changes.
    (void)ini->readValue(u"HiScore", u"S0");
    (void)ini->readString(u"HiScore", u"N1");
    if ((ops & 2) != 0) ini->writeValue(u"Group", u"Item", ops);
    if ((ops & 4) != 0) ini->deleteGroup(u"HiScore");
    if ((ops & 8) != 0) table->insertScore(static_cast<int32_t>(ops) * 1000, u"Fuzz name");
    if ((ops & 16) != 0) table->setFile(u"other\\f.ini");
    for (int i = 0; i < 3; i++) {
        clock.advance(20);
        run->doRunLoop();
    }
    table->displayRunObject(nullptr);
    table->drawTable();
    app.reset();
    // What the objects wrote back reads again.
    CRunApp reader;
    reader.folders.documents = documents();
    CIni again(&reader);
    again.loadIni(u"f.ini");
    (void)again.getPrivateProfileString(u"HiScore", u"N0", u"", u"f.ini");
    return 0;
}

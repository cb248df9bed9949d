// A running frame of the utility extension kinds as the registry makes them, from a written data
// file: the objects' data blocks, images of one colour each, an event program, a temporary
// Documents folder, the manual clock, and a view whose alerts a scripted host answers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Application/AlertSupport.h"
#include "Application/AppFixtures.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "ExtUtilityBlocks.h"
#include "Extensions/ExtensionFixture.h"
#include "ImageWriter.h"
#include "IRunAppHost.h"
#include "ObjectWriter.h"
#include "Player/PlayerSupport.h"
#include "RunClock.h"

namespace utiltest {

// The kinds of the fixture's extension list: object type 32 + the index.
inline const std::vector<std::u16string>& kindNames() {
    // The order is part of the contract: an object's type is 32 plus its index here, so u"jxini"
    // at index 2 is type 34, which Kind spells as JXINI. Adding or moving a name means changing
    // Kind with it.
    static const std::vector<std::u16string> names = {u"ActiveBackdrop", u"CalcRect", u"jxini", u"jxhisc"};
    return names;
}
enum Kind : int { ACTIVE_BACKDROP = 32, CALC_RECT = 33, JXINI = 34, JXHISC = 35 };

struct KindObject {
    int handle = 1;
    int kind = JXINI;
    // Handed as it stands to extensionBlock, so a test fills it with the data its kind reads when
    // it is created.
    std::vector<uint8_t> block;
    std::u16string name = u"Object";
};

// The view of the fixture: its alerts go to the scripted host.
class AlertOnlyHost : public IRunAppHost {
public:
    void viewSize(double& width, double& height) override { width = 320, height = 240; }
    void screenSize(double& width, double& height) override { width = 320, height = 240; }
    IAlertHost* alertHost() override { return &alerts; }
    ScriptedAlertHost alerts;
};

// The program goes to frame 0 alone; a count above 1 adds frames as plainApplication makes them,
// which gives step() somewhere to go.
struct FrameOptions {
    bool unicode = false;
    int frames = 1;
    std::vector<ImageRecord> images;
    EventProgramWriter program = exttest::programWriter();
    std::vector<EmbeddedFileRecord> embedded;
    // Written into Documents before the frame starts.
    std::vector<std::pair<std::string, std::string>> documents;
    // Written into the bundle folder.
    std::vector<std::pair<std::string, std::string>> bundle;
    std::string documentsFolder = "docs";  // under the temporary folder
    std::vector<int32_t> globalValues = {0, 0, 0};
    std::vector<std::u16string> globalStrings = {u"", u"", u""};
};

class UtilityFrame {
public:
    // Describes the application in memory, writes it as a data file and starts that file, so the
    // objects come through the loader. A failed load shows as a null run, which a test has to
    // check before it ticks.
    UtilityFrame(const std::vector<KindObject>& types, const std::vector<LevelObjectRecord>& objects,
                 FrameOptions options = {}) {
        AppDescription d = plainApplication(options.frames, options.unicode);
        std::vector<gvdwriter::ObjectInfo> infos;
        for (const KindObject& t : types) {
            gvdwriter::ObjectDefinition def;
            def.flags2 = 0x8;  // visible at start
            def.extension = gvdwriter::extensionBlock(0, 0, 0, t.block);
            infos.push_back({t.handle, t.kind, 0, 0, 0, t.name, def.bytes()});
        }
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        std::vector<ExtensionRecord> records;
        // The record carries the index as its number, which ties the extension to the object type
        // 32 + i.
        for (size_t i = 0; i < kindNames().size(); i++) records.push_back({static_cast<int>(i), kindNames()[i]});
        d.extensions = records;
        d.extensionMaxHandles = static_cast<int>(records.size());
        d.embedded = options.embedded;
        d.globalValues = options.globalValues;
        d.globalStrings = options.globalStrings;
        d.frames[0].levelObjects = objects;
        d.frames[0].events = options.program.body();
        if (!options.images.empty()) {
            int handles = 0;
            // The bank is told one more than the highest handle, not the number of images: a
            // single image with handle 3 gives 4.
            for (const ImageRecord& image : options.images) handles = std::max(handles, image.handle + 1);
            DataWriter bank;
            writeImageBankBody(bank, handles, options.images);
            d.imageBank = bank.bytes;
        }
        start(writeApplication(d), options);
    }
    // A data file written elsewhere (by the packer).
    explicit UtilityFrame(const std::vector<uint8_t>& file, FrameOptions options = {}) { start(file, options); }
    // The application was given the addresses of the view and the clock, so it ends while both
    // members still exist.
    ~UtilityFrame() { app.reset(); }
    UtilityFrame(const UtilityFrame&) = delete;
    UtilityFrame& operator=(const UtilityFrame&) = delete;

    // Needs a non-null run. The loop's code is returned but not acted on, so a quit code does not
    // change the frame here; step() is for that.
    int32_t tick() {
        clock.advance(20);
        return run->doRunLoop();
    }
    void ticks(int n) {
        for (int i = 0; i < n; i++) tick();
    }
    // One step of the application, which ends the frame and starts the next on a quit code.
    bool step() {
        clock.advance(20);
        bool going = app->playApplication(false);
        // The application owns its run and may have replaced it with the next frame's, so the
        // borrowed pointer is fetched again after each step.
        run = app->run.get();
        return going;
    }

    // Counts the extension objects from 0 in the order of the object list and passes over all
    // other objects and empty slots. With k = 1 the first extension raises seen to 1 and the
    // second is returned; too few extensions give null.
    CExtension* host(size_t k) const {
        size_t seen = 0;
        for (CObject* ho : run->rhObjectList)
            if (auto* e = dynamic_cast<CExtension*>(ho)) {
                if (seen++ == k) return e;
            }
        return nullptr;
    }
    template <typename T>
    T* kind(size_t k = 0) const {
        CExtension* h = host(k);
        // Null both when there is no k-th extension and when it is of another class than T.
        return h != nullptr ? dynamic_cast<T*>(h->ext.get()) : nullptr;
    }

    std::string document(const std::string& name) const { return (documents / name).string(); }
    bool hasDocument(const std::string& name) const { return std::filesystem::exists(documents / name); }
    std::string readDocument(const std::string& name) const { return readText(document(name)); }
    void writeDocument(const std::string& name, const std::string& text) const {
        // Binary mode keeps the line ends as given, and the temporary stream closes at the end of
        // the statement, so the file is complete before anything reads it.
        std::ofstream(document(name), std::ios::binary) << text;
    }

private:
    void start(const std::vector<uint8_t>& file, const FrameOptions& options) {
        // Set before the files are written, since writeDocument builds its paths from this member.
        documents = tmp.path / options.documentsFolder;
        std::filesystem::create_directories(documents);
        for (const auto& [name, text] : options.documents) writeDocument(name, text);
        std::filesystem::create_directories(tmp.path / "bundle");
        for (const auto& [name, text] : options.bundle) std::ofstream(tmp.file("bundle/" + name), std::ios::binary) << text;
        app = appOver(file);
        app->folders.documents = documents.string();
        app->folders.bundle = {(tmp.path / "bundle").string()};
        // Without an application run stays null, which is how a test sees that the file was
        // refused.
        if (!app->load()) {
            app.reset();
            return;
        }
        app->setView(&view);
        app->startApplication();
        // The clock goes in after startApplication, because app->run is used here, and before the
        // first playApplication, so that the frame's loops go by the manual time.
        app->run->setClock(&clock);
        if (!app->playApplication(false)) return;
        run = app->run.get();
    }

public:
    TempFolder tmp;
    std::filesystem::path documents;
    ManualRunClock clock{1000};
    AlertOnlyHost view;
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
};

}  // namespace utiltest

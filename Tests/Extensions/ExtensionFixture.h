// A frame of extension objects made by a recording probe class lent a name of the table: the probe
// notes every call of the extension interface in one journal (kept after the instances die), and
// its conditions, actions and expressions read their parameters through the run's readers and the
// host's getExpParam.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application/AppFixtures.h"
#include "CActExtension.h"
#include "CCndExtension.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "EventWriter.h"
#include "ObjectWriter.h"
#include "RunClock.h"
#include "Support/ScopedExtMaker.h"

namespace exttest {

constexpr int KIND = 32;
constexpr const char16_t* NAME = u"IIF";

// The probe's own numbers.
enum : int { CND_RAISED = 0, CND_READS = 1, CONDITIONS = 4 };
enum : int { ACT_RAISE = 0, ACT_READ = 1 };
enum : int { EXP_SUM = 0 };

inline std::vector<std::string>& journal() {
    static std::vector<std::string> calls;
    return calls;
}

// What the next probes are made with.
struct ProbeSettings {
    int32_t handleAnswer = 0;
    int blockReads = 0;  // bytes createRunObject reads from the data block
    int expReads = 0;    // parameters EXP_SUM reads
    // Called by ACT_READ and CND_READS with the reader of the call.
    std::function<void(CRun*, CActExtension*)> onAction;
    std::function<bool(CRun*, CCndExtension*)> onCondition;
};
inline ProbeSettings& settings() {
    static ProbeSettings s;
    return s;
}

class Probe : public CRunExtension {
public:
    Probe() : handleAnswer(settings().handleAnswer) {}

    void initialize(CExtension* host) override {
        CRunExtension::initialize(host);
        note("initialize");
    }
    int32_t getNumberOfConditions() override { return CONDITIONS; }
    bool createRunObject(CFile* file, CCreateObjectInfo*, int32_t v) override {
        hadBlock = file != nullptr;
        version = v;
        privateAtCreate = ho != nullptr ? ho->privateData : -1;
        if (file != nullptr) {
            blockLength = file->maxLength;
            blockUnicode = file->bUnicode;
            for (int i = 0; i < settings().blockReads; i++) block.push_back(file->readAByte());
        }
        note("create");
        return true;
    }
    int32_t handleRunObject() override {
        handles++;
        return handleAnswer;
    }
    void displayRunObject(CRenderer* renderer) override { note(renderer != nullptr ? "display" : "display(null)"); }
    void destroyRunObject(bool fast) override { note(fast ? "destroy(fast)" : "destroy"); }
    void pauseRunObject() override { note("pause"); }
    void continueRunObject() override { note("continue"); }
    void getZoneInfos() override { zoneInfos++; }
    CMask* getRunObjectCollisionMask(int32_t flags) override {
        maskFlags.push_back(flags);
        return nullptr;
    }
    bool condition(int32_t num, CCndExtension* cnd) override {
        if (num == CND_RAISED) {
            raisedSeen++;
            return ho != nullptr && (ho->hoFlags & CObject::HOF_TRUEEVENT) != 0;
        }
        return num == CND_READS && settings().onCondition && settings().onCondition(rh, cnd);
    }
    void action(int32_t num, CActExtension* act) override {
        if (num == ACT_RAISE && ho != nullptr) ho->generateEvent(CND_RAISED, 0);
        if (num == ACT_READ && settings().onAction) settings().onAction(rh, act);
    }
    CValue* expression(int32_t num) override {
        if (num != EXP_SUM || ho == nullptr) return nullptr;
        int32_t sum = 0;
        reads.clear();
        std::vector<CValue*> values;
        for (int i = 0; i < settings().expReads; i++) {
            CValue* v = ho->getExpParam();
            values.push_back(v);
            reads.push_back(v != nullptr ? v->getInt() : -1);
            sum += v != nullptr ? v->getInt() : 0;
        }
        readValues.insert(readValues.end(), values.begin(), values.end());
        firstAfterAll = !values.empty() && values[0] != nullptr ? values[0]->getInt() : -1;
        return rh->getTempValue(sum);
    }

    void note(const std::string& call) { journal().push_back(call); }

    int32_t handleAnswer = 0;
    int handles = 0, zoneInfos = 0, raisedSeen = 0;
    bool hadBlock = false, blockUnicode = false;
    int32_t version = -1, privateAtCreate = -1, blockLength = -1;
    std::vector<uint8_t> block;
    std::vector<int32_t> maskFlags;
    std::vector<int32_t> reads;          // the ints the last EXP_SUM read
    std::vector<CValue*> readValues;     // every value getExpParam answered
    int32_t firstAfterAll = -1;          // the first value of the last EXP_SUM, read after its last read
};

struct ProbeType {
    int handle = 1;
    uint32_t oeFlags = 0;
    gvdwriter::Bytes extension;  // the definition's extension section; empty for none
};

// The condition counts of the system types -7 to -1, which size their event slots.
inline EventProgramWriter programWriter() {
    EventProgramWriter w;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
    return w;
}

class ProbeFrame {
public:
    ProbeFrame(const std::vector<ProbeType>& types, const std::vector<LevelObjectRecord>& objects,
               const EventProgramWriter& program = programWriter(), bool unicode = false)
        : lend(NAME, CExtMaker::of<Probe>()) {
        journal().clear();
        AppDescription d = plainApplication(1, unicode);
        std::vector<gvdwriter::ObjectInfo> infos;
        for (const ProbeType& t : types) {
            gvdwriter::ObjectDefinition def;
            def.oeFlags = t.oeFlags;
            def.flags2 = 0x8;  // visible at start
            def.extension = t.extension;
            infos.push_back({t.handle, KIND, 0, 0, 0, u"Probe", def.bytes()});
        }
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        d.extensions = std::vector<ExtensionRecord>{{0, NAME, u"", std::nullopt, 0}};
        d.extensionMaxHandles = 1;
        d.frames[0].levelObjects = objects;
        d.frames[0].events = program.body();
        start(writeApplication(d));
    }
    // A data file written elsewhere (by the packer).
    explicit ProbeFrame(const std::vector<uint8_t>& file) : lend(NAME, CExtMaker::of<Probe>()) {
        journal().clear();
        start(file);
    }
    ~ProbeFrame() { app.reset(); }
    ProbeFrame(const ProbeFrame&) = delete;
    ProbeFrame& operator=(const ProbeFrame&) = delete;

    int32_t tick() {
        clock.advance(20);
        return run->doRunLoop();
    }
    // The extension hosts of the table, in table order.
    std::vector<CExtension*> hosts() const {
        std::vector<CExtension*> out;
        for (CObject* ho : run->rhObjectList)
            if (auto* e = dynamic_cast<CExtension*>(ho)) out.push_back(e);
        return out;
    }
    CExtension* host(size_t k) const {
        std::vector<CExtension*> all = hosts();
        return k < all.size() ? all[k] : nullptr;
    }
    Probe* probe(size_t k) const {
        CExtension* h = host(k);
        return h != nullptr ? dynamic_cast<Probe*>(h->ext.get()) : nullptr;
    }

    ScopedExtMaker lend;
    ManualRunClock clock{1000};

private:
    void start(const std::vector<uint8_t>& file) {
        run = startedOnClock(app, file, clock);
    }

public:
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
};

}  // namespace exttest

// Extension objects of any kind over any data: a class chosen by the input (a kind that reads every
// parameter every way, the base class, or a class of the engine's registry) is made over the input's
// data block, ticked, redrawn, paused, fed the input's condition and action records through both
// parameter readers and getExpParam, and destroyed. No crash, hang or bad access.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "AppWriter.h"
#include "CActExtension.h"
#include "CCndExtension.h"
#include "CExtLoad.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "EventWriter.h"
#include "ExtensionFuzzInput.h"
#include "ObjectWriter.h"
#include "RunClock.h"

namespace {

constexpr int KIND = 32, OI = 1, READS = 18;  // reads go past the sixteenth parameter
constexpr const char16_t* NAME = u"IIF";
volatile uint64_t sink = 0;

void consume(int64_t v) { sink = sink + static_cast<uint64_t>(v); }
void consume(const std::u16string& s) { consume(static_cast<int64_t>(s.size()) + (s.empty() ? 0 : s[0])); }

void readCommon(CRun* rh, const CExtensionReader& r) {
    for (int n = -1; n < READS; n++) {
        consume(r.getParamExpression(rh, n));
        consume(static_cast<int64_t>(r.getParamExpDouble(rh, n) != 0.0));
        consume(r.getParamExpString(rh, n));
        consume(r.getParamTime(rh, n));
        consume(r.getParamAnimation(rh, n));
        consume(r.getParamNewDirection(rh, n));
        consume(r.getParamColour(rh, n));
        consume(r.getParamFilename(rh, n));
        consume(r.getParamFilename2(rh, n));
        consume(r.getParamBorder(rh, n) + r.getParamAltValue(rh, n) + r.getParamDirection(rh, n) +
                r.getParamPlayer(rh, n) + r.getParamJoyDirection(rh, n) + r.getParamFrame(rh, n) +
                r.getParamClick(rh, n));
        consume(r.getParamEvery(rh, n).p != nullptr);
    }
}

// Reads every parameter every way, raises its own condition 0 from action 7 and answers expressions
// from their parameters.
class ReadEverything : public CRunExtension {
public:
    int32_t getNumberOfConditions() override { return 8; }
    bool createRunObject(CFile* file, CCreateObjectInfo*, int32_t version) override {
        if (file == nullptr) return false;
        answer = file->readAByte();
        consume(file->readAShort() + file->readAInt() + version);
        consume(file->readAString());
        consume(static_cast<int64_t>(file->readADouble() != 0.0));
        while (!file->IsEOF()) consume(file->readAByte());
        return true;
    }
    int32_t handleRunObject() override { return answer & 3; }
    void getZoneInfos() override {
        if (ho != nullptr) ho->hoImgWidth = answer;
    }
    bool condition(int32_t num, CCndExtension* cnd) override {
        readCommon(rh, *cnd);
        CValue v(num);
        for (int n = 0; n < READS; n++) {
            consume(cnd->getParamOi(rh, n) + cnd->compareValues(rh, n, v) + cnd->compareTime(rh, n, num * 1000));
            consume(cnd->getParamObject(rh, n).p != nullptr);
            consume(cnd->getParamPosition(rh, n).p != nullptr);
        }
        consume(cnd->isNegated());
        return (num & 1) != 0 || (ho != nullptr && (ho->hoFlags & CObject::HOF_TRUEEVENT) != 0);
    }
    void action(int32_t num, CActExtension* act) override {
        readCommon(rh, *act);
        for (int n = 0; n < READS; n++) {
            consume(act->getParamObject(rh, n) != nullptr);
            bool placed = false;
            consume(act->getParamPosition(rh, n, &placed) + placed);
            if (std::unique_ptr<CFile> f = act->getParamExtension(rh, n)) {
                consume(f->readAString());
                while (!f->IsEOF()) consume(f->readAByte());
            }
            CExtZone z = act->getParamZone(rh, n);
            consume(z.x1 + z.y1 + z.x2 + z.y2);
        }
        if (num == 7 && ho != nullptr) ho->generateEvent(0, num);
        if (num == 6 && ho != nullptr) ho->pushEvent(1, num);
    }
    CValue* expression(int32_t num) override {
        int64_t sum = 0;
        for (int i = 0; i < num + 1 && ho != nullptr; i++)
            if (CValue* v = ho->getExpParam()) sum += v->getInt();
        return rh->getTempValue(static_cast<int32_t>(sum));
    }

private:
    int answer = 0;
};

std::vector<CExtMaker> kinds() {
    std::vector<CExtMaker> out = {CExtMaker::of<ReadEverything>(), CExtMaker::of<CRunExtension>()};
    for (const CExtRegistration& r : extensionRegistry()) out.push_back(r.maker);
    return out;
}

int32_t intFrom(const std::vector<uint8_t>& b, size_t from) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && from + i < b.size(); i++) v |= static_cast<uint32_t>(b[from + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

EventParam paramOf(const extfuzz::Param& p, bool unicode) {
    if (p.code == 0) {
        ExpressionWriter e(unicode);
        e.object(KIND, 80 + static_cast<int>(p.bytes.size() & 7), OI);
        for (size_t i = 0; i < p.bytes.size(); i++) {
            if (i > 0) e.separator();
            e.integer(p.bytes[i]);
        }
        if (!p.bytes.empty()) e.close();
        return eventparam::expression(22, 0, e);
    }
    if (isExpressionParam(p.code)) {
        int comparison = p.bytes.empty() ? 0 : p.bytes[0];
        return eventparam::expression(p.code, comparison, ExpressionWriter(unicode).integer(intFrom(p.bytes, 1)));
    }
    return eventparam::raw(p.code, p.bytes);
}

std::vector<uint8_t> application(const extfuzz::Input& in) {
    bool unicode = (in.flags & 1) != 0;
    AppDescription d = plainApplication(1, unicode);
    gvdwriter::ObjectDefinition def;
    def.oeFlags = ((in.flags & 2) != 0 ? gvdwriter::oeflags::sprites : 0) |
                  ((in.flags & 4) != 0 ? gvdwriter::oeflags::movements : 0);
    def.flags2 = 0x8;
    def.extension = gvdwriter::extensionBlock(in.kind, 0, in.flags, in.block);
    DataWriter infos;
    gvdwriter::writeObjectInfos(infos, {{OI, KIND, 0, 0, 0, u"Fuzzed", def.bytes()}});
    d.objectInfos = infos.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, NAME, u"", std::nullopt, 0}};
    d.extensionMaxHandles = 1;
    d.frames[0].levelObjects = {{1, OI, 10, 10, 0, 0, 0}, {2, OI, 40, 30, 0, 0, 0}};
    EventProgramWriter w(unicode);
    w.nConditions = {6, 12, 23, 5, 10, 9, 26, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4};
    for (const extfuzz::Record& r : in.records) {
        std::vector<EventParam> params;
        for (const extfuzz::Param& p : r.params) params.push_back(paramOf(p, unicode));
        if (r.condition) {
            EventRecord c = condition(KIND, -(81 + r.number), OI, std::move(params));
            c.flags |= EVFLAGS_ALWAYS;
            w.event({c}, {action(KIND, 80 + (r.number ^ 1), OI)});
        } else {
            EventRecord always = condition(-1, -1);
            always.flags |= EVFLAGS_ALWAYS;
            w.event({always}, {action(KIND, 80 + r.number, OI, std::move(params))});
        }
    }
    w.event({condition(KIND, -81, OI)}, {action(KIND, 80 + 1, OI)});  // the raised condition
    d.frames[0].events = w.body();
    return writeApplication(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 14)) return 0;
    extfuzz::Input in = extfuzz::decode(data, size);
    static const std::vector<CExtMaker> makers = kinds();
    std::optional<CExtMaker> previous = CExtLoad::setMaker(NAME, makers[in.kind % makers.size()]);
    std::vector<uint8_t> bytes = application(in);
    {
        auto app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
        app->folders.documents = "/nonexistent-gvd-fuzz";
        if (app->load()) {
            app->startApplication();
            ManualRunClock clock;
            if (app->run) {
                app->run->setClock(&clock);
                app->run->fastLoopTurnsLeft = 20000;
            }
            for (int tick = 0; tick < 4 && app->playApplication(false); tick++) {
                clock.advance(20);
                CRun* run = app->run.get();
                if (run == nullptr) continue;
                for (CObject* ho : run->rhObjectList) {
                    auto* host = dynamic_cast<CExtension*>(ho);
                    if (host == nullptr) continue;
                    host->draw(nullptr);
                    host->modif();
                    host->spriteGetMask();
                    host->getZoneInfos();
                    consume(host->getEventCount() + host->getEventParam());
                    for (CObject* o = host->getFirstObject(); o != nullptr; o = host->getNextObject()) consume(o->hoX);
                }
                if (tick == 1 && (in.flags & 8) != 0) run->pause();
                if (tick == 2) run->resume();
            }
            app->endApplication();
        }
    }
    if (previous) CExtLoad::setMaker(NAME, *previous);
    return 0;
}

// Extension objects of any kind over any data: a class chosen by the input (a kind that reads every
// parameter every way, the base class, a class named by the input or a class of the engine's
// registry) is made over the input's data block with its version and private value, ticked,
// redrawn, paused, fed the input's condition and action records through both parameter readers and
// getExpParam, and destroyed; optionally among actives on three layers (one hidden), a backdrop wall
// on each of the first two, a moving active and sprites being deleted, and drawn through a run
// view. No crash, hang or bad access.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "FuzzDocuments.h"
#include "AppWriter.h"
#include "CActExtension.h"
#include "CCndExtension.h"
#include "CExtLoad.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunView.h"
#include "CSpriteGen.h"
#include "CValue.h"
#include "EventWriter.h"
#include "ExtensionApplication.h"
#include "ExtensionFuzzInput.h"
#include "ObjectWriter.h"
#include "RunClock.h"
#include "FrameWriter.h"
#include "ObjectWriterMvtExtensions.h"

namespace {

using extfuzz::KIND, extfuzz::NAME, extfuzz::OI;
constexpr int READS = 18;  // reads go past the sixteenth parameter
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
    int32_t getNumberOfConditions() override { return 256; }
    bool createRunObject(CFile* file, CCreateObjectInfo*, int32_t version) override {
        if (file == nullptr) return false;
        answer = file->readAByte();
        consume(static_cast<int64_t>(file->readAShort()) + file->readAInt() + version);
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
        for (int i = 0; i < num % 6 && ho != nullptr; i++)
            if (CValue* v = ho->getExpParam()) sum += v->getInt();
        return rh->getTempValue(static_cast<int32_t>(sum));
    }

private:
    int answer = 0;
};

// The class of the input: the name written in the application's extension list, and the maker
// lent to the target's own name for the target's classes (none when the name's own class is made).
struct Chosen {
    std::u16string name = NAME;
    std::optional<CExtMaker> lent;
};

Chosen choose(const extfuzz::Input& in) {
    Chosen c;
    if ((in.choice & 3) == extfuzz::READING_KIND) {
        c.lent = CExtMaker::of<ReadEverything>();
        return c;
    }
    if (std::optional<std::u16string> name = extfuzz::namedClass(in)) {
        c.name = *name;
        return c;
    }
    c.lent = CExtMaker::of<CRunExtension>();
    return c;
}

// The first mover is destroyed after the first tick; after the second a newcomer takes its slot.
void churn(CRun* run, int tick, int16_t& slot) {
    if (tick == 1) {
        for (CObject* ho : run->rhObjectList)
            if (ho != nullptr && ho->hoOi == extfuzz::FIRST_MOVER) {
                slot = ho->hoNumber;
                ho->hoFlags |= CObject::HOF_DESTROYED;
                run->destroy_Add(ho->hoNumber);
                break;
            }
    } else if (tick == 2 && slot >= 0) {
        run->f_CreateObject(-1, extfuzz::FIRST_MOVER, 30, 30, 0, 0, -1, slot);
    }
}

// The run view, made once (a drawing context is slow to make); null where none can be made.
// The driver is kept loaded: what it keeps for the life of the process then stays reachable from
// named code instead of showing as leaks from an unloaded library at exit.
CRunView* runView() {
    static platform::ManualClock clock;
    static std::unique_ptr<CRunView> view = [] {
        for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0", "libglapi.so.0"})
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
        return CRunView::initWithFrame(160, 120, true, &clock);
    }();
    return view.get();
}

void poke(CRun* run, bool surroundings) {
    // A sprite of no object on the second layer being deleted: the next tick's events meet it.
    if (surroundings && run->spriteGen != nullptr)
        run->spriteGen->delSprite(run->spriteGen->addSprite(5, 5, -1, 1, 3, 0, 0, nullptr));
    for (CObject* ho : run->rhObjectList) {
        auto* host = ho != nullptr ? ho->extensionHost() : nullptr;
        if (host == nullptr) continue;
        host->draw(nullptr);
        host->modif();
        host->spriteGetMask();
        host->getZoneInfos();
        consume(static_cast<int64_t>(host->getEventCount()) + host->getEventParam());
        for (CObject* o = host->getFirstObject(); o != nullptr; o = host->getNextObject()) consume(o->hoX);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 14)) return 0;
    extfuzz::Input in = extfuzz::decode(data, size);
    Chosen chosen = choose(in);
    std::optional<CExtMaker> previous;
    if (chosen.lent) previous = CExtLoad::setMaker(NAME, *chosen.lent);
    std::vector<uint8_t> bytes = extfuzz::application(in, chosen.name);
    {
        auto app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
        app->folders.documents = FUZZ_DOCUMENTS;
        CRunView* view = (in.flags & extfuzz::VIEW) != 0 ? runView() : nullptr;
        if (app->load()) {
            if (view != nullptr)
                view->initApplication(app.get());
            else
                app->startApplication();
            ManualRunClock clock;
            if (app->run) {
                app->run->setClock(&clock);
                app->run->fastLoopTurnsLeft = 20000;
            }
            bool playing = true;
            int16_t freed = -1;
            for (int tick = 0; tick < 4 && playing; tick++) {
                if (view != nullptr) {
                    view->timerEntry();
                    playing = view->rendererApplication() != nullptr;
                } else {
                    playing = app->playApplication(false);
                }
                clock.advance(20);
                CRun* run = app->run.get();
                if (!playing || run == nullptr) continue;
                poke(run, (in.flags & extfuzz::SURROUNDINGS) != 0);
                if ((in.flags & extfuzz::MOVERS) != 0) churn(run, tick, freed);
                if (tick == 1 && (in.flags & extfuzz::PAUSE) != 0) run->pause();
                if (tick == 2) run->resume();
            }
            if (view == nullptr || playing) app->endApplication();
        }
        if (view != nullptr) view->initApplication(nullptr);
    }
    if (previous) CExtLoad::setMaker(NAME, *previous);
    return 0;
}

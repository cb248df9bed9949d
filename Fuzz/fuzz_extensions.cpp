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
#include "ExtensionFuzzInput.h"
#include "ObjectWriter.h"
#include "RunClock.h"
#include "FrameWriter.h"
#include "ObjectWriterMvtExtensions.h"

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

bool makesAClass(const std::u16string& name) {
    CExtLoad probe;
    probe.name = name;
    return static_cast<bool>(probe.maker());
}

Chosen choose(const extfuzz::Input& in) {
    Chosen c;
    switch (in.choice & 3) {
        case extfuzz::READING_KIND:
            c.lent = CExtMaker::of<ReadEverything>();
            return c;
        case extfuzz::BY_NAME: {
            // Printable characters, cut at the first "." as the list cuts it.
            std::u16string name;
            for (char ch : in.name) {
                auto b = static_cast<unsigned char>(ch);
                if (b == '.') break;
                if (b >= 0x20 && b < 0x7F) name.push_back(static_cast<char16_t>(b));
            }
            if (!name.empty() && makesAClass(name)) {
                c.name = name;
                return c;
            }
            break;  // a name that makes nothing: the engine would make no object, the base class stands in
        }
        case extfuzz::BY_REGISTRY_KEY: {
            const CExtRegistration* best = nullptr;
            const CExtRegistration* lowest = nullptr;
            for (const CExtRegistration& r : extensionRegistry()) {
                uint32_t h = extfuzz::nameHash(r.name);
                if (lowest == nullptr || h < extfuzz::nameHash(lowest->name)) lowest = &r;
                if (h >= in.key && (best == nullptr || h < extfuzz::nameHash(best->name))) best = &r;
            }
            if (best == nullptr) best = lowest;
            if (best != nullptr) {
                c.name = best->name;
                return c;
            }
            break;
        }
        default:
            break;
    }
    c.lent = CExtMaker::of<CRunExtension>();
    return c;
}

// An expression program: each operand is chosen by a byte (an integer, a double, a string, the
// extension's own expression n with up to three arguments, a parenthesis, a unary minus), and a
// byte after it ends the expression (0 mod 4) or picks the operator before the next operand.
class ExpressionProgram {
public:
    ExpressionProgram(const std::vector<uint8_t>& bytes, size_t from, bool unicode) : b(bytes), at(from), e(unicode) {}
    ExpressionWriter build() {
        expression(0);
        return e;
    }

private:
    static constexpr int MAX_DEPTH = 4;
    uint8_t next() { return at < b.size() ? b[at++] : 0; }
    void expression(int depth) {
        operand(depth);
        for (int terms = 0; terms < 8; terms++) {
            uint8_t op = next();
            if (op % 4 == 0) return;
            switch ((op / 4) % 9) {
                case 0: e.add(); break;
                case 1: e.sub(); break;
                case 2: e.mul(); break;
                case 3: e.div(); break;
                case 4: e.mod(); break;
                case 5: e.pow(); break;
                case 6: e.andLog(); break;
                case 7: e.orLog(); break;
                default: e.xorLog(); break;
            }
            operand(depth);
        }
    }
    void operand(int depth) {
        uint8_t kind = depth >= MAX_DEPTH ? 0 : next();
        switch (kind % 6) {
            case 0: {
                // A small integer, or after -128 the four bytes of any 32-bit one.
                int32_t v = static_cast<int8_t>(next());
                if (v == -128) {
                    uint32_t u = 0;
                    for (int i = 0; i < 4; i++) u |= static_cast<uint32_t>(next()) << (8 * i);
                    v = static_cast<int32_t>(u);
                }
                e.integer(v);
                break;
            }
            case 1: e.real(static_cast<int8_t>(next()) / 4.0); break;
            case 2: {
                std::u16string s;
                for (int n = next() % 6; n > 0; n--) s.push_back(static_cast<char16_t>(u'a' + next() % 26));
                e.string(s);
                break;
            }
            case 3: {
                e.object(KIND, 80 + next(), OI);
                int args = next() % 4;
                for (int i = 0; i < args; i++) {
                    if (i > 0) e.separator();
                    expression(depth + 1);
                }
                if (args > 0) e.close();
                break;
            }
            case 4:
                e.open();
                expression(depth + 1);
                e.close();
                break;
            default:
                e.sub();
                operand(depth + 1);
                break;
        }
    }
    const std::vector<uint8_t>& b;
    size_t at;
    ExpressionWriter e;
};

EventParam paramOf(const extfuzz::Param& p, bool unicode) {
    if (isExpressionParam(p.code)) {
        int comparison = p.bytes.empty() ? 0 : p.bytes[0];
        return eventparam::expression(p.code, comparison, ExpressionProgram(p.bytes, 1, unicode).build());
    }
    return eventparam::raw(p.code, p.bytes);
}

constexpr int WALL = 2, STILL = 3, MOVING = 4, HIDDEN = 5;

// Actives on three layers (one of them hidden at the start), a quick-backdrop wall on each of the
// first two and an active with a movement around the fuzzed objects, which stand on the first two.
void surround(AppDescription& d, std::vector<gvdwriter::ObjectInfo>& infos) {
    gvdwriter::QuickBackdrop wall;
    wall.obstacleType = 1;
    wall.cx = 200;
    wall.cy = 8;
    wall.color1 = 0x808080;
    infos.push_back({WALL, gvdwriter::objtype::quickBackdrop, 0, 0, 0, u"Wall", wall.bytes()});
    gvdwriter::ObjectDefinition still;
    still.flags2 = 0x8;
    infos.push_back({STILL, gvdwriter::objtype::active, 0, 0, 0, u"Still", still.bytes()});
    gvdwriter::ObjectDefinition moving;
    moving.flags2 = 0x8;
    moving.oeFlags = gvdwriter::oeflags::movements | gvdwriter::oeflags::sprites;
    gvdwriter::MovementDefinition movement;
    movement.kind = 3;
    movement.kindData = gvdwriter::genericMovementData(50, 90, 20, 0, -1);
    moving.movements = gvdwriter::movementBlock({movement}, false);
    infos.push_back({MOVING, gvdwriter::objtype::active, 0, 0, 0, u"Moving", moving.bytes()});
    gvdwriter::ObjectDefinition hidden;
    hidden.oeFlags = gvdwriter::oeflags::sprites;
    infos.push_back({HIDDEN, gvdwriter::objtype::active, 0, 0, 0, u"Hidden", hidden.bytes()});
    d.frames[0].layers = std::vector<LayerRecord>{
        {0, 1.0, 1.0, 1, 0, u"Back"}, {0, 0.5, 0.5, 1, 1, u"Front"}, {0x10, 1.0, 1.0, 0, 2, u"Top"}};
    d.frames[0].levelObjects = {{1, WALL, 0, 60, 0, 0, 0},    {7, WALL, 80, 20, 0, 0, 1},  {2, STILL, 20, 20, 0, 0, 0},
                                {3, STILL, 30, 40, 0, 0, 1},  {4, MOVING, 50, 50, 0, 0, 1}, {8, HIDDEN, 60, 10, 0, 0, 1},
                                {9, STILL, 70, 70, 0, 0, 2},  {5, OI, 10, 10, 0, 0, 0},    {6, OI, 40, 30, 0, 0, 1}};
}

// An active on each extension movement (empty data blocks), two of the first.
void movers(AppDescription& d, std::vector<gvdwriter::ObjectInfo>& infos) {
    int handle = extfuzz::FIRST_MOVER;
    for (const char16_t* module : extfuzz::MOVER_MODULES) {
        gvdwriter::ObjectDefinition def;
        def.flags2 = 0x8;
        def.oeFlags = gvdwriter::oeflags::movements | gvdwriter::oeflags::sprites;
        def.movements = gvdwriter::movementBlock({gvdwriter::mvtExtensionDefinition(module, gvdwriter::mvtExtensionBlock({}))}, false);
        infos.push_back({handle, gvdwriter::objtype::active, 0, 0, 0, u"Mover", def.bytes()});
        d.frames[0].levelObjects->push_back({static_cast<int>(100 + handle), handle, 20 * (handle - 9), 40, 0, 0, 0});
        handle++;
    }
    d.frames[0].levelObjects->push_back({99, extfuzz::FIRST_MOVER, 60, 90, 0, 0, 0});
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

std::vector<uint8_t> application(const extfuzz::Input& in, const std::u16string& name) {
    bool unicode = (in.flags & extfuzz::UNICODE) != 0;
    AppDescription d = plainApplication(1, unicode);
    gvdwriter::ObjectDefinition def;
    def.oeFlags = ((in.flags & extfuzz::SPRITE) != 0 ? gvdwriter::oeflags::sprites : 0) |
                  ((in.flags & extfuzz::MOVEMENT) != 0 ? gvdwriter::oeflags::movements : 0);
    def.flags2 = 0x8;
    def.extension = gvdwriter::extensionBlock(in.version, 0, in.privateValue, in.block);
    std::vector<gvdwriter::ObjectInfo> infos = {{OI, KIND, 0, 0, 0, u"Fuzzed", def.bytes()}};
    d.frames[0].levelObjects = {{1, OI, 10, 10, 0, 0, 0}, {2, OI, 40, 30, 0, 0, 0}};
    if ((in.flags & extfuzz::SURROUNDINGS) != 0) surround(d, infos);
    if ((in.flags & extfuzz::MOVERS) != 0) movers(d, infos);
    DataWriter w;
    gvdwriter::writeObjectInfos(w, infos);
    d.objectInfos = w.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, name, u"", std::nullopt, 0}};
    d.extensionMaxHandles = 1;
    EventProgramWriter program(unicode);
    program.nConditions = {6, 12, 23, 5, 10, 9, 26, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4};
    for (const extfuzz::Record& r : in.records) {
        std::vector<EventParam> params;
        for (const extfuzz::Param& p : r.params) params.push_back(paramOf(p, unicode));
        if (r.condition) {
            EventRecord c = condition(KIND, -(81 + r.number), OI, std::move(params));
            c.flags |= EVFLAGS_ALWAYS;
            if (r.negated) c.flags2 |= EVFLAG2_NOT;
            program.event({c}, {action(KIND, 80 + (r.number ^ 1), OI)});
        } else {
            program.event({everyTick(condition(-1, -1))}, {action(KIND, 80 + r.number, OI, std::move(params))});
        }
    }
    program.event({condition(KIND, -81, OI)}, {action(KIND, 80 + 1, OI)});  // the raised condition
    d.frames[0].events = program.body();
    return writeApplication(d);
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
    std::vector<uint8_t> bytes = application(in, chosen.name);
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

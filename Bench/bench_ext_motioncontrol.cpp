// The motion-control extensions. The easing object's tick of 10,000 moves, in tick mode and in
// millisecond mode, against the limit: a plain loop over the same objects evaluating the same curve
// and writing the positions. A movement controller's action on its current object in a frame of
// 10,000 objects, against a direct call of the movement through the host.
#include <benchmark/benchmark.h>

#include <climits>
#include <memory>
#include <vector>

#include "AppWriter.h"
#include "BenchSupport.h"
#include "CActExtension.h"
#include "CExtension.h"
#include "CRCom.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunMvtExtension.h"
#include "Motion/CRunEasing.h"
#include "Motion/CRunquandrel_movement_controller.h"
#include "ObjectWriter.h"
#include "ObjectWriterMvtExtensions.h"
#include "RunClock.h"

namespace bench_ext_motioncontrol {

constexpr int OBJECTS = 10000;
constexpr int MODE = 2, CURVE_A = CRunEasing::QUADRATIC, CURVE_B = CRunEasing::CUBIC;

// A frame of one extension object of the kind (handle 1) and OBJECTS actives (handle 2), on the
// movement when one is given.
struct Frame {
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    ManualRunClock clock{1000};
    CExtension* host = nullptr;
    std::vector<CObject*> actives;

    Frame(const char16_t* kind, const gvdwriter::Bytes& block, const std::u16string& module, int count = OBJECTS) {
        AppDescription d = plainApplication(1, false);
        gvdwriter::ObjectDefinition ext;
        ext.flags2 = 0x8;
        ext.extension = gvdwriter::extensionBlock(0, 0, 0, block);
        gvdwriter::ObjectDefinition active;
        active.flags2 = 0x8;
        if (!module.empty()) {
            active.oeFlags = gvdwriter::oeflags::movements;
            active.movements = gvdwriter::movementBlock(
                {gvdwriter::mvtExtensionDefinition(module, gvdwriter::circularBlock({100, 100, 50, 0, 0, 0, 1, 0, 0, 0}))},
                false);
        }
        std::vector<gvdwriter::ObjectInfo> infos = {{1, 32, 0, 0, 0, kind, ext.bytes()},
                                                    {2, gvdwriter::objtype::active, 0, 0, 0, u"A", active.bytes()}};
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        d.extensions = std::vector<ExtensionRecord>{{0, kind, u"", std::nullopt, 0}};
        d.extensionMaxHandles = 1;
        std::vector<LevelObjectRecord> objects = {{1, 1, 0, 0, 0, 0, 0}};
        for (int i = 0; i < count; i++) objects.push_back({2 + i, 2, i % 640, i / 640, 0, 0, 0});
        d.frames[0].levelObjects = objects;
        d.frames[0].events = bench::withSystemConditionCounts(EventProgramWriter(), count + 10).body();
        run = bench::runningFrame(d, bytes, app);
        if (run == nullptr) return;
        run->setClock(&clock);
        for (CObject* o : run->rhObjectList) {
            if (o == nullptr) continue;
            if (o->hoOi == 1) host = dynamic_cast<CExtension*>(o);
            if (o->hoOi == 2) actives.push_back(o);
        }
    }
    template <typename T>
    T* kind() const {
        return host != nullptr ? dynamic_cast<T*>(host->ext.get()) : nullptr;
    }
};

void perObject(benchmark::State& state, int64_t n) {
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Moves that never arrive while measured (the longest span), so every tick moves all of them.
void easingTick(benchmark::State& state) {
    const int timeMode = static_cast<int>(state.range(0));
    Frame f(u"Easing", gvdwriter::Bytes{}, u"");
    CRunEasing* easing = f.kind<CRunEasing>();
    if (easing == nullptr || f.actives.size() != OBJECTS) return state.SkipWithError("the frame did not start");
    for (CObject* o : f.actives) easing->moveObject(o, MODE, CURVE_A, CURVE_B, o->hoX + 300, o->hoY + 200, timeMode, INT_MAX);
    for (auto _ : state) {
        f.clock.advance(1);
        benchmark::DoNotOptimize(easing->handleRunObject());
    }
    perObject(state, OBJECTS);
}
BENCHMARK(easingTick)->Arg(0)->Arg(1)->ArgNames({"ticks"})->Unit(benchmark::kMicrosecond);

// 20,000 moving objects each sent to a new place, as one action a tick per object would.
void easingRetarget(benchmark::State& state) {
    constexpr int MOVED = 20000;
    Frame f(u"Easing", gvdwriter::Bytes{}, u"", MOVED);
    CRunEasing* easing = f.kind<CRunEasing>();
    if (easing == nullptr || f.actives.size() != MOVED) return state.SkipWithError("the frame did not start");
    for (CObject* o : f.actives) easing->moveObject(o, MODE, CURVE_A, CURVE_B, o->hoX + 300, o->hoY + 200, 1, INT_MAX);
    int32_t shift = 0;
    for (auto _ : state) {
        shift++;
        for (CObject* o : f.actives)
            easing->moveObject(o, MODE, CURVE_A, CURVE_B, o->hoX + 300 + (shift & 7), o->hoY + 200, 1, INT_MAX);
    }
    if (easing->moveCount() != MOVED) state.SkipWithError("a move was lost");
    perObject(state, MOVED);
}
BENCHMARK(easingRetarget)->Unit(benchmark::kMillisecond);

// The limit: the same curve and the same position writes over the objects themselves.
void easingTickLimit(benchmark::State& state) {
    Frame f(u"Easing", gvdwriter::Bytes{}, u"");
    if (f.actives.size() != OBJECTS) return state.SkipWithError("the frame did not start");
    struct Plain {
        CObject* o;
        int32_t x0, y0, x1, y1, step;
    };
    std::vector<Plain> moves;
    for (CObject* o : f.actives) moves.push_back({o, o->hoX, o->hoY, o->hoX + 300, o->hoY + 200, 0});
    const CRunEasing::EaseVars vars{};
    for (auto _ : state) {
        for (Plain& m : moves) {
            m.step++;
            const float p = static_cast<float>(m.step) / static_cast<float>(INT_MAX);
            const float v = static_cast<float>(CRunEasing::modeValue(MODE, CURVE_A, CURVE_B, p, vars));
            m.o->hoX = static_cast<int32_t>(static_cast<float>(m.x0) + static_cast<float>(m.x1 - m.x0) * v + 0.5f);
            m.o->hoY = static_cast<int32_t>(static_cast<float>(m.y0) + static_cast<float>(m.y1 - m.y0) * v + 0.5f);
            if (m.o->roc) m.o->roc->rcChanged = 1;
        }
        benchmark::ClobberMemory();
    }
    perObject(state, OBJECTS);
}
BENCHMARK(easingTickLimit)->Unit(benchmark::kMicrosecond);

// Action 8 (the circular movement's end rule) on the current object, the last of the frame.
void controllerAction(benchmark::State& state) {
    Frame f(u"quandrel-movement-controller", {}, gvdwriter::mvtmodule::circular);
    auto* ctl = f.kind<CRunquandrel_movement_controller>();
    if (ctl == nullptr || f.actives.size() != OBJECTS) return state.SkipWithError("the frame did not start");
    ctl->currentObject.choose(f.actives.back());
    CActExtension act;
    for (auto _ : state) ctl->action(8, &act);
    perObject(state, 1);
}
BENCHMARK(controllerAction);

void controllerActionLimit(benchmark::State& state) {
    Frame f(u"quandrel-movement-controller", {}, gvdwriter::mvtmodule::circular);
    if (f.host == nullptr || f.actives.size() != OBJECTS) return state.SkipWithError("the frame did not start");
    CObject* target = f.actives.back();
    for (auto _ : state) benchmark::DoNotOptimize(f.host->callMovement(target, 3353, 0.0));
    perObject(state, 1);
}
BENCHMARK(controllerActionLimit);

}  // namespace bench_ext_motioncontrol

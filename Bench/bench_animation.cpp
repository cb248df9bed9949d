// 10,000 actives of a running frame animating every tick, their speeds varying and their direction
// changing every 10 ticks: the animation player alone (ns per object per tick of animate), and the
// whole tick of the frame, to set against tickFrame/10000 (the loop over 10,000 idle stand-ins).
#include <benchmark/benchmark.h>

#include <vector>

#include "AppWriter.h"
#include "CFile.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "ImageWriter.h"
#include "ObjectWriter.h"
#include "RunClock.h"

namespace {

// Builds one application in memory whose single frame holds the animated objects, then times that
// frame in two ways. The constructor loads and plays it and gathers the objects; before each
// iteration steer sets their speed and direction with the timer paused. The timed part is then
// either a direct animate call on each object or one whole run loop. Both divide by the full
// object count, so they stop early if the frame made any other number.
constexpr int OBJECTS = 10000;

// One active type: animations 0, 1 and 2, each in eight directions of four frames over a bank of
// sixteen images, placed 10,000 times across the window.
struct AnimatedFrame {
    // The application reads this buffer in place; declared before it, the buffer is destroyed
    // after it.
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    ManualRunClock clock;
    std::vector<CObject*> actives;

    AnimatedFrame() {
        using namespace gvdwriter;
        AppDescription d = plainApplication(1);
        std::vector<ImageRecord> images;
        for (int i = 0; i < 16; i++) images.push_back(solidImage(i, 8 + i, 6 + i / 2, i / 2, i / 3));
        DataWriter bank;
        writeImageBankBody(bank, 16, images);
        d.imageBank = bank.bytes;
        std::vector<std::optional<Animation>> anims;
        for (int a = 0; a < 3; a++) {
            Animation anim;
            for (int dir = 0; dir < 32; dir += 4) {
                AnimDirection frames{10 * a, 40 + 30 * a, 0, 1, {}};
                // Neighbouring directions and animations start one image apart: direction 28,
                // frame 3 of animation 2 takes image 7 + 3 + 2 = 12, the highest used.
                for (int f = 0; f < 4; f++) frames.frames.push_back(static_cast<int16_t>((dir / 4 + f + a) % 16));
                anim.directions[static_cast<size_t>(dir)] = frames;
            }
            anims.push_back(anim);
        }
        ObjectDefinition def;
        def.oeFlags = oeflags::movements | oeflags::animations | oeflags::sprites;
        def.flags2 = 0x8;
        def.animations = animationBlock(anims);
        DataWriter infos;
        writeObjectInfos(infos, {{1, objtype::active, 0, 0, 0, u"Walker", def.bytes()}});
        d.objectInfos = infos.bytes;
        EventProgramWriter program;
        program.maxObjects = OBJECTS + 10;
        d.frames[0].events = program.body();
        d.frames[0].layers = std::vector<LayerRecord>{{0, 1.0, 1.0, 0, 0, u"Stage"}};
        std::vector<LevelObjectRecord> placed;
        // x runs from 10 to 309 and y from 10 to 229; object 100 lands at (110, 210). The pattern
        // repeats after 3,300 objects, so some share a position.
        for (int i = 0; i < OBJECTS; i++) placed.push_back({i, 1, 10 + (i * 7) % 300, 10 + (i * 13) % 220, 0, 0, 0});
        d.frames[0].levelObjects = placed;
        bytes = writeApplication(d);
        app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
        app->load();
        app->startApplication();
        // Set before the frame plays, so its time moves only when a benchmark advances the clock.
        app->run->setClock(&clock);
        app->playApplication(false);
        // Slots can be null, and animate is called through roa, so objects without one are left
        // out.
        for (CObject* o : app->run->rhObjectList)
            if (o != nullptr && o->roa) actives.push_back(o);
    }

    // What the movements would ask this tick: speeds spread over 0 to 100, a turn every 10 ticks.
    void steer(long tick) {
        for (size_t i = 0; i < actives.size(); i++) {
            CRCom& rc = *actives[i]->roc;
            rc.rcAnim = 1;
            // Object 5 has speed 5 at tick 0 and wraps to 0 at tick 96.
            rc.rcSpeed = static_cast<int32_t>((i + static_cast<size_t>(tick)) % 101);
            rc.rcMaxSpeed = 100;
            // Turns are 3 to 7 steps of 32, by index, so the objects do not turn alike: object 4
            // goes from 30 to 5.
            if (tick % 10 == 0) rc.rcDir = static_cast<int32_t>((rc.rcDir + 3 + i % 5) % 32);
        }
    }
};

void animateActives(benchmark::State& state) {
    AnimatedFrame frame;
    if (frame.actives.size() != OBJECTS) {
        state.SkipWithError("the frame did not make its actives");
        return;
    }
    long tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame.steer(tick++);
        state.ResumeTiming();
        for (CObject* o : frame.actives) o->roa->animate();
    }
    benchmark::DoNotOptimize(frame.actives.front()->roc->rcImage);
    // The inverted rate is time per object: 100 iterations in 0.05 s are 1,000,000 objects, 50 ns
    // each.
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * OBJECTS,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(animateActives);

void tickAnimatedActives(benchmark::State& state) {
    AnimatedFrame frame;
    if (frame.actives.size() != OBJECTS) {
        state.SkipWithError("the frame did not make its actives");
        return;
    }
    CRun& run = *frame.app->run;
    long tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame.steer(tick++);
        state.ResumeTiming();
        // The clock moves by the same 16 before every loop, so each tick sees equal elapsed time
        // whatever the real duration.
        frame.clock.advance(16);
        benchmark::DoNotOptimize(run.doRunLoop());
    }
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * OBJECTS,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(tickAnimatedActives);

}  // namespace

// A running frame for the flocking object: the object (type 32, handle FLOCK) with its data block,
// actives of two types (8 by 8 pixels, hot spot at the top-left) and, when asked, a quick-backdrop
// obstacle from (200, 0) to (240, 400), played by the motion fixture's frame (a test's events run
// when global value 1 equals their step).
#pragma once

#include <vector>

#include "AppWriter.h"
#include "Boards/CRunFlocking.h"
#include "ExtBoardsHexBlocks.h"
#include "Extensions/Motion/MotionFixture.h"
#include "ImageWriter.h"

namespace flocktest {

using namespace motiontest;

constexpr int FLOCK = 1, BIRD = 2, FISH = 3, ROCK = 9;
constexpr int FLOCK_KIND = 32;
constexpr int32_t ROCK_X = 200, ROCK_WIDTH = 40, ROCK_HEIGHT = 400;

struct FlockingPlaced {
    int oi;
    int32_t x, y;
};

inline std::vector<uint8_t> flockingApp(const gvdwriter::FlockingBlock& block, const std::vector<FlockingPlaced>& actives,
                                        const EventProgramWriter& program, bool withRock = false) {
    AppDescription d = plainApplication(1, false);
    std::vector<gvdwriter::ObjectInfo> infos;
    gvdwriter::ObjectDefinition flock;
    flock.flags2 = 0x8;
    flock.extension = gvdwriter::extensionBlock(0, 0, 0, block.bytes());
    infos.push_back({FLOCK, FLOCK_KIND, 0, 0, 0, u"Flock", flock.bytes()});
    for (int oi : {BIRD, FISH}) {
        gvdwriter::ObjectDefinition def;
        def.oeFlags = gvdwriter::oeflags::movements | gvdwriter::oeflags::sprites | 0x100 | 0x20;
        def.flags2 = 0x8;
        def.animations = gvdwriter::animationBlock({gvdwriter::animationOf({0}, {0, 0, 0, 0, {1}})});
        infos.push_back({oi, gvdwriter::objtype::active, 0, 0, 0, oi == BIRD ? u"Bird" : u"Fish", def.bytes()});
    }
    gvdwriter::QuickBackdrop rock;
    rock.obstacleType = 1;
    rock.cx = ROCK_WIDTH;
    rock.cy = ROCK_HEIGHT;
    rock.color1 = 0x808080;
    infos.push_back({ROCK, gvdwriter::objtype::quickBackdrop, 0, 0, 0, u"Rock", rock.bytes()});
    DataWriter bank;
    writeImageBankBody(bank, 2, {solidImage(1, 8, 8)});
    d.imageBank = bank.bytes;
    DataWriter w;
    gvdwriter::writeObjectInfos(w, infos);
    d.objectInfos = w.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, u"Flocking", u"", std::nullopt, 0}};
    d.extensionMaxHandles = 1;
    std::vector<LevelObjectRecord> objects;
    if (withRock) objects.push_back({1, ROCK, ROCK_X, 0, 0, 0, 0});
    objects.push_back({2, FLOCK, 0, 0, 0, 0, 0});
    int handle = 10;
    for (const FlockingPlaced& p : actives) objects.push_back({handle++, p.oi, p.x, p.y, 0, 0, 0});
    d.frames[0].levelObjects = objects;
    // One layer, holding the rock as its backdrop.
    d.frames[0].layers = std::vector<LayerRecord>{{0x10, 1.0, 1.0, withRock ? 1 : 0, 0, u"Ground"}};
    d.frames[0].width = 640, d.frames[0].height = 480;
    d.frames[0].virtualRect = std::vector<int32_t>{0, 0, 640, 480};
    EventProgramWriter p = program;
    p.maxObjects = std::max(p.maxObjects, static_cast<int>(actives.size()) + 20);
    p.event({always()}, {setGlobal(1, ExpressionWriter().integer(0))});  // each step runs once
    d.frames[0].events = p.body();
    return writeApplication(d);
}

inline EventRecord flockAction(int n, std::vector<EventParam> params = {}) {
    return action(FLOCK_KIND, 80 + n, FLOCK, std::move(params));
}
inline EventRecord flockCondition(int n, std::vector<EventParam> params = {}) {
    return condition(FLOCK_KIND, -(81 + n), FLOCK, std::move(params));
}
inline ExpressionWriter flockExpression(int n, const std::vector<Arg>& args = {}) {
    return extExpression(FLOCK_KIND, FLOCK, n, args);
}
inline EventParam flockText(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); }
// Adds every instance of the active type as a boid of the type.
inline EventRecord addBoids(int oi, int type) { return flockAction(0, {objectParam(oi), intParam(type)}); }

class FlockingFrame : public MotionFrame {
public:
    FlockingFrame(const gvdwriter::FlockingBlock& block, const std::vector<FlockingPlaced>& actives,
                  const EventProgramWriter& program = programWriter(), bool withRock = false)
        : MotionFrame(flockingApp(block, actives, program, withRock)) {}
    CRunFlocking* flock() const { return ext<CRunFlocking>(FLOCK); }
    // The boid of the object, found by fixed value in the set.
    const Boid* boidOf(const CObject* o) const {
        if (flock() == nullptr || o == nullptr) return nullptr;
        for (const BoidRef& b : flock()->boids())
            if (b->fixedValue == o->fixedValue()) return b.get();
        return nullptr;
    }
};

}  // namespace flocktest

// A frame of actives (8 by 8 pixels) on three layers, with a quick-backdrop wall on each of the
// first two (their background sprites; the first from (0, 100) to (40, 300)), a layer object on the second layer and a dead reckoning object, playing an
// event program on the manual clock. Starting the frame plays its first loop. Objects are named by their place in the frame's list of
// objects; their fixed values are read from a first start of the same frame, which the run makes
// alike every time.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppWriter.h"
#include "../../Application/AppFixtures.h"
#include "CFile.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CObjInfo.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "EventWriter.h"
#include "ExtLayersBlocks.h"
#include "ImageWriter.h"
#include "Layers/CRunDeadReckoning.h"
#include "Layers/CRunLayer.h"
#include "ObjectWriter.h"
#include "RunClock.h"

namespace layertest {

constexpr int A = 1, B = 2, WALL = 3, LAYER = 4, DR = 5, C = 6;
constexpr int QUALIFIER = 0x8000 | 5;  // lists A
constexpr int LAYER_KIND = 32, DR_KIND = 33;
constexpr uint32_t ACTIVE_FLAGS = gvdwriter::oeflags::movements | gvdwriter::oeflags::sprites | 0x100 | 0x20;

struct Placed {
    int oi;
    int32_t x, y;
    int layer;  // from 0
};

inline EventProgramWriter programWriter() {
    EventProgramWriter w;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
    return w;
}
inline EventRecord always() { return everyTick(condition(-1, -1)); }
// Timer above 0 ms (a condition of the timer's own list, tested once a loop): false in the frame's first
// loop, which the start plays, so that the actions of
// an event behind it run once a tick from the first tick the test plays.
inline EventRecord afterStart() { return condition(OBJ_TIMER, -1, -1, {eventparam::time(0)}); }
// True the first time only.
inline EventRecord once() { return everyTick(condition(-1, -6)); }
inline EventRecord negated(EventRecord r) {
    r.flags2 |= EVFLAG2_NOT;
    return r;
}
inline EventParam expr(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); }
inline EventParam real(double v) { return eventparam::expression(23, 0, ExpressionWriter().real(v)); }
inline EventParam text(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); }
inline EventParam objectParam(int oi) { return eventparam::object(oi, 2); }
// The layer object's action or condition n.
inline EventRecord layerAction(int n, std::vector<EventParam> params = {}) {
    return action(LAYER_KIND, 80 + n, LAYER, std::move(params));
}
inline EventRecord layerCondition(int n, std::vector<EventParam> params = {}) {
    return condition(LAYER_KIND, -(81 + n), LAYER, std::move(params));
}
inline EventRecord drAction(int n, std::vector<EventParam> params = {}) {
    return action(DR_KIND, 80 + n, DR, std::move(params));
}
// Alterable value 0 of the object type's selected instances set to v.
inline EventRecord mark(int oi, int32_t v) {
    return action(2, 31, oi, {eventparam::valueNumber(0), expr(v)});
}

// The objects of the usual frame: A0 and B0 on the first layer; A1, B1, A2 and A3 on the second;
// B2 on the third.
inline std::vector<Placed> usualObjects() {
    return {{A, 10, 10, 0}, {B, 20, 20, 0}, {A, 30, 40, 1}, {B, 50, 30, 1},
            {A, 40, 60, 1}, {A, 70, 50, 1}, {B, 90, 90, 2}};
}

class LayerFrame {
public:
    LayerFrame(EventProgramWriter program, std::vector<Placed> placed = usualObjects(),
               std::vector<uint8_t> drBlock = gvdwriter::DeadReckoningBlock{}.bytes(), int layers = 3)
        : placed_(std::move(placed)) {
        AppDescription d = plainApplication(1, false);
        std::vector<gvdwriter::ObjectInfo> infos;
        for (int oi : {A, B, C}) {
            gvdwriter::ObjectDefinition def;
            def.oeFlags = ACTIVE_FLAGS;
            def.flags2 = 0x8;
            // One 8 by 8 image, its hot spot at the top-left.
            def.animations = gvdwriter::animationBlock({gvdwriter::animationOf({0}, {0, 0, 0, 0, {1}})});
            if (oi == A) def.qualifiers[0] = QUALIFIER & 0x7FFF;
            const char16_t* name = oi == A ? u"Ball" : oi == B ? u"Brick" : u"Cone";
            infos.push_back({oi, gvdwriter::objtype::active, 0, 0, 0, name, def.bytes()});
        }
        gvdwriter::QuickBackdrop wall;
        wall.obstacleType = 1;
        wall.cx = 40;
        wall.cy = 200;
        wall.color1 = 0x808080;
        infos.push_back({WALL, gvdwriter::objtype::quickBackdrop, 0, 0, 0, u"Wall", wall.bytes()});
        gvdwriter::ObjectDefinition layer;
        layer.flags2 = 0x8;
        layer.extension = gvdwriter::extensionBlock(0, 0, 0, {});
        infos.push_back({LAYER, LAYER_KIND, 0, 0, 0, u"Layers", layer.bytes()});
        gvdwriter::ObjectDefinition dr;
        dr.flags2 = 0x8;
        dr.extension = gvdwriter::extensionBlock(0, 0, 0, drBlock);
        infos.push_back({DR, DR_KIND, 0, 0, 0, u"Smoother", dr.bytes()});
        DataWriter bank;
        writeImageBankBody(bank, 2, {solidImage(1, 8, 8)});
        d.imageBank = bank.bytes;
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        d.extensions = std::vector<ExtensionRecord>{{0, u"Layer", u"", std::nullopt, 0},
                                                    {1, u"DeadReckoning", u"", std::nullopt, 0}};
        d.extensionMaxHandles = 2;
        std::vector<LayerRecord> records;
        const char16_t* names[] = {u"Back", u"Middle", u""};
        for (int i = 0; i < layers; i++)
            records.push_back({0x10, 1.0, 1.0, i < 2 ? 1 : 0, std::min(i, 2), i < 3 ? names[i] : u""});
        d.frames[0].layers = records;
        std::vector<LevelObjectRecord> objects = {{1, WALL, 0, 100, 0, 0, 0}, {2, WALL, 0, 120, 0, 0, 1}};
        int handle = 10;
        for (const Placed& p : placed_) objects.push_back({handle++, p.oi, p.x, p.y, 0, 0, p.layer});
        objects.push_back({3, LAYER, 0, 0, 0, 0, 1});
        objects.push_back({4, DR, 0, 0, 0, 0, 0});
        d.frames[0].levelObjects = objects;
        program.maxObjects = std::max(program.maxObjects, static_cast<int>(placed_.size()) + 20);
        d.frames[0].events = program.body();
        bytes_ = writeApplication(d);
        start();
    }
    ~LayerFrame() { app.reset(); }
    LayerFrame(const LayerFrame&) = delete;
    LayerFrame& operator=(const LayerFrame&) = delete;

    // The fixed values the frame's objects get, in the order they were placed.
    static std::vector<int32_t> fixedValues(std::vector<Placed> placed = usualObjects()) {
        LayerFrame probe(programWriter(), std::move(placed));
        std::vector<int32_t> out;
        for (CObject* o : probe.placedObjects()) out.push_back(o != nullptr ? o->fixedValue() : -1);
        return out;
    }

    int32_t tick() {
        clock.advance(20);
        return run->doRunLoop();
    }
    // The placed actives, in the order placed (null for one no longer there).
    std::vector<CObject*> placedObjects() const {
        std::vector<CObject*> out;
        if (run == nullptr) return out;
        for (CObject* o : run->rhObjectList)
            if (o != nullptr && (o->hoOi == A || o->hoOi == B || o->hoOi == C) && o->hoType == 2) out.push_back(o);
        return out;
    }
    CObject* object(size_t k) const {
        std::vector<CObject*> all = placedObjects();
        return k < all.size() ? all[k] : nullptr;
    }
    template <typename T>
    T* extension(int oi) const {
        if (run == nullptr) return nullptr;
        for (CObject* o : run->rhObjectList)
            if (auto* host = o != nullptr ? o->extensionHost() : nullptr; host != nullptr && o->hoOi == oi)
                return dynamic_cast<T*>(host->ext.get());
        return nullptr;
    }
    CRunLayer* layerObject() const { return extension<CRunLayer>(LAYER); }
    CRunDeadReckoning* reckoning() const { return extension<CRunDeadReckoning>(DR); }
    CSpriteGen* sprites() const { return run != nullptr ? run->spriteGen : nullptr; }

    // The ordinary sprites of a layer (from 0) in list order, as places of the placed objects (-1
    // for a sprite of another owner), and their z-orders.
    std::vector<int> order(int layer) const {
        std::vector<int> out;
        std::vector<CObject*> all = placedObjects();
        for (CSprite* s = sprites()->firstSprite; s != nullptr; s = s->objNext) {
            if (s->sprLayer != 2 * layer + 1) continue;
            auto it = std::find(all.begin(), all.end(), s->sprExtraInfo);
            out.push_back(it != all.end() ? static_cast<int>(it - all.begin()) : -1);
        }
        return out;
    }
    std::vector<int32_t> zOrders(int layer) const {
        std::vector<int32_t> out;
        for (CSprite* s = sprites()->firstSprite; s != nullptr; s = s->objNext)
            if (s->sprLayer == 2 * layer + 1) out.push_back(s->sprZOrder);
        return out;
    }
    // A sprite of no object in the layer (from 0) with the z-order, its deletion pending: the next
    // clear pass frees it.
    CSprite* pendingSprite(int layer, int32_t zOrder) {
        CSprite* s = sprites()->addSprite(0, 0, -1, static_cast<int16_t>(layer), zOrder, 0, 0, nullptr);
        sprites()->delSprite(s);
        return s;
    }
    // Whether the list's links agree both ways and its ends are right.
    bool linksHold() const {
        CSprite* prev = nullptr;
        int count = 0;
        for (CSprite* s = sprites()->firstSprite; s != nullptr; s = s->objNext, count++) {
            if (s->objPrev != prev || count > 10000) return false;
            if (prev != nullptr && prev->sprLayer > s->sprLayer) return false;
            prev = s;
        }
        return prev == sprites()->lastSprite && count == sprites()->getNSprites();
    }

    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;

private:
    void start() {
        run = startedOnClock(app, bytes_, clock);
    }
    std::vector<Placed> placed_;
    std::vector<uint8_t> bytes_;
};

}  // namespace layertest

// A running frame for the kinds that move objects by events (move-it, move-safely, the object mover,
// the platform object): extension objects of the kinds named, 8 by 8 actives with their hot spot at
// the top-left (on a static movement, or on an extension movement of a module), solid
// quick-backdrop obstacles of given sizes, and an event program whose events of a step run when
// global value 1 equals it (motiontest::atStep), so a test runs one step per tick.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CObjInfo.h"
#include "CRunExtension.h"
#include "Support/ScopedExtMaker.h"
#include "Extensions/Motion/MotionFixture.h"
#include "ImageWriter.h"

namespace moverstest {

using motiontest::Bytes;
using motiontest::Kind;

constexpr uint32_t ACTIVE_FLAGS = gvdwriter::oeflags::movements | gvdwriter::oeflags::sprites | 0x100 | 0x20;

// An active type; a module name puts it on that extension movement.
struct Actor {
    int handle;
    std::u16string module{};
};
// A quick-backdrop obstacle type of the size.
struct Wall {
    int handle;
    int32_t width, height;
};

// Common condition "the object overlaps a backdrop" of an active type.
inline EventRecord overlapsBackdrop(int oi) { return condition(motiontest::ACTIVE, -13, oi); }
// A note-taking kind for tests, lent the name NOTE_NAME: its action 0 calls note() with the run,
// so a test sees the state of the objects at the moment an event runs.
constexpr const char16_t* NOTE_NAME = u"IIF";
inline std::function<void(CRun*)>& note() {
    static std::function<void(CRun*)> f;
    return f;
}
class MoversNote : public CRunExtension {
public:
    void action(int32_t num, CActExtension*) override {
        if (num == 0 && note()) note()(rh);
    }
};
// Lends the name while it lives and forgets the note after.
struct LentNote {
    ScopedExtMaker lend{NOTE_NAME, CExtMaker::of<MoversNote>()};
    explicit LentNote(std::function<void(CRun*)> f) { note() = std::move(f); }
    ~LentNote() { note() = nullptr; }
    LentNote(const LentNote&) = delete;
    LentNote& operator=(const LentNote&) = delete;
};
// Global value `global` (from 1) equals v: a condition of an event.
inline EventRecord globalIs(int global, int32_t v) {
    return condition(-1, -8, -1, {eventparam::shortValue(50, global - 1), eventparam::expression(22, 0, ExpressionWriter().integer(v))});
}

class MoversFrame {
public:
    MoversFrame(const std::vector<Kind>& kinds, const std::vector<Actor>& actors, const std::vector<Wall>& walls,
                const std::vector<LevelObjectRecord>& objects,
                EventProgramWriter program = motiontest::programWriter()) {
        AppDescription d = plainApplication(1, false);
        std::vector<gvdwriter::ObjectInfo> infos;
        std::vector<ExtensionRecord> list;
        for (const Kind& k : kinds) {
            int index = -1;
            for (size_t i = 0; i < list.size(); i++)
                if (list[i].name == k.name) index = static_cast<int>(i);
            if (index < 0) {
                index = static_cast<int>(list.size());
                list.push_back({index, k.name, u"", std::nullopt, 0});
            }
            gvdwriter::ObjectDefinition def;
            def.flags2 = 0x8;
            def.extension = gvdwriter::extensionBlock(0, 0, 0, k.data);
            infos.push_back({k.handle, 32 + index, 0, 0, 0, k.name, def.bytes()});
            kindOf[k.handle] = 32 + index;
        }
        for (const Actor& a : actors) {
            gvdwriter::ObjectDefinition def;
            def.oeFlags = ACTIVE_FLAGS;
            def.flags2 = 0x8;
            def.animations = gvdwriter::animationBlock({gvdwriter::animationOf({0}, {0, 0, 0, 0, {1}})});
            if (!a.module.empty()) def.movements = gvdwriter::movementBlock({motiontest::onModule(a.module)}, false);
            infos.push_back({a.handle, motiontest::ACTIVE, 0, 0, 0, u"Actor", def.bytes()});
        }
        for (const Wall& w : walls) {
            gvdwriter::QuickBackdrop wall;
            wall.obstacleType = 1;
            wall.cx = w.width;
            wall.cy = w.height;
            wall.color1 = 0x808080;
            infos.push_back({w.handle, gvdwriter::objtype::quickBackdrop, 0, 0, 0, u"Wall", wall.bytes()});
        }
        DataWriter bank;
        writeImageBankBody(bank, 2, {solidImage(1, 8, 8)});
        d.imageBank = bank.bytes;
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        d.extensions = list;
        d.extensionMaxHandles = static_cast<int>(list.size());
        // The backdrops first, each layer's of them counted in its record.
        std::vector<LevelObjectRecord> placed;
        for (const LevelObjectRecord& r : objects)
            if (isWall(walls, r.oiHandle)) placed.push_back(r);
        const auto backdrops = static_cast<int32_t>(placed.size());
        for (const LevelObjectRecord& r : objects)
            if (!isWall(walls, r.oiHandle)) placed.push_back(r);
        d.frames[0].layers = std::vector<LayerRecord>{{0, 1.0, 1.0, backdrops, 0, u"Back"}};
        d.frames[0].levelObjects = placed;
        d.frames[0].width = 640, d.frames[0].height = 480;
        d.frames[0].virtualRect = std::vector<int32_t>{0, 0, 640, 480};
        program.event({motiontest::always()}, {motiontest::setGlobal(1, ExpressionWriter().integer(0))});
        program.maxObjects = std::max(program.maxObjects, static_cast<int>(objects.size()) + 20);
        d.frames[0].events = program.body();
        run = startedOnClock(app, writeApplication(d), clock);
    }
    ~MoversFrame() { app.reset(); }
    MoversFrame(const MoversFrame&) = delete;
    MoversFrame& operator=(const MoversFrame&) = delete;

    static bool isWall(const std::vector<Wall>& walls, int oi) {
        for (const Wall& w : walls)
            if (w.handle == oi) return true;
        return false;
    }
    int type(int handle) const { return kindOf.at(handle); }
    void step(int32_t n) {
        app->setGlobalValueAt(0, CValue(n));
        tick();
    }
    void tick() {
        clock.advance(20);
        run->doRunLoop();
    }
    int32_t g(int n) {
        CValue* v = app->getGlobalValueAt(n - 1);
        return v != nullptr ? v->getInt() : -999;
    }
    void setG(int n, int32_t v) { app->setGlobalValueAt(n - 1, CValue(v)); }
    std::vector<CObject*> objects(int oi) const {
        std::vector<CObject*> out;
        for (CObject* o : run->rhObjectList)
            if (o != nullptr && o->hoOi == oi) out.push_back(o);
        return out;
    }
    CObject* object(int oi, size_t k = 0) const {
        std::vector<CObject*> all = objects(oi);
        return k < all.size() ? all[k] : nullptr;
    }
    std::pair<int32_t, int32_t> at(int oi, size_t k = 0) const {
        CObject* o = object(oi, k);
        return o != nullptr ? std::pair<int32_t, int32_t>{o->hoX, o->hoY} : std::pair<int32_t, int32_t>{-999, -999};
    }
    template <typename T>
    T* ext(int oi) const {
        CObject* o = object(oi);
        CExtension* host = o != nullptr ? o->extensionHost() : nullptr;
        return host != nullptr ? dynamic_cast<T*>(host->ext.get()) : nullptr;
    }
    // Kills the object at once and, when asked, puts a new object of the type in its slot.
    CObject* replace(CObject* o, bool newcomer) {
        const int32_t number = o->hoNumber;
        const int16_t oi = o->hoOi;
        run->f_KillObject(number, false);
        if (!newcomer) return nullptr;
        const int32_t n = run->f_CreateObject(-1, oi, 300, 300, 0, 0, -1, number);
        return n >= 0 ? run->rhObjectList[static_cast<size_t>(n)] : nullptr;
    }

    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    std::map<int, int> kindOf;
};

}  // namespace moverstest

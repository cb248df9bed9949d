// Applications whose frames place objects of chosen kinds and flags, started and run with the real
// object table, for the object-table and global-object tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Application/AppFixtures.h"
#include "CObject.h"
#include "CRun.h"
#include "ObjectWriter.h"
#include "RunClock.h"

namespace objecttable {

constexpr uint32_t MOVES = gvdwriter::oeflags::movements, ANIMS = gvdwriter::oeflags::animations,
                   VALUES = gvdwriter::oeflags::values, SPRITES = gvdwriter::oeflags::sprites;
constexpr int GLOBAL = 0x4;
constexpr uint16_t VISIBLE = 0x8;

struct Type {
    int handle = 0;
    int kind = gvdwriter::objtype::active;
    uint32_t oeFlags = 0;
    std::u16string name{};
    int oiFlags = 0;
    std::vector<int32_t> values{};
    uint16_t flags2 = VISIBLE;
    int32_t identifier = 0;
    gvdwriter::Bytes animations{};  // animationBlock()
    gvdwriter::Bytes movements{};   // movementBlock()
};

inline std::vector<uint8_t> objectInfos(const std::vector<Type>& types) {
    std::vector<gvdwriter::ObjectInfo> infos;
    for (const Type& t : types) {
        gvdwriter::ObjectDefinition def;
        def.oeFlags = t.oeFlags;
        def.flags2 = t.flags2;
        def.identifier = t.identifier;
        if (!t.values.empty()) def.values = gvdwriter::valuesBlock(t.values);
        def.animations = t.animations;
        def.movements = t.movements;
        infos.push_back({t.handle, t.kind, t.oiFlags, 0, 0, t.name, def.bytes()});
    }
    DataWriter w;
    gvdwriter::writeObjectInfos(w, infos);
    return w.bytes;
}

// A frame of two layers placing the level objects (handle, object info, x, y, parent type, parent
// handle, layer).
inline FrameDescription frameOf(const std::vector<LevelObjectRecord>& levelObjects) {
    FrameDescription f;
    f.layers = std::vector<LayerRecord>{{0, 1.0, 1.0, 0, 0, u"Back"}, {0, 1.0, 1.0, 0, 0, u"Front"}};
    f.levelObjects = levelObjects;
    return f;
}

// The application, loaded and started, its first frame running on a manual clock.
struct PlayedApp {
    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;

    // `imageBank` is the body of the image bank chunk, none when empty.
    PlayedApp(const std::vector<Type>& types, const std::vector<FrameDescription>& frames,
              std::vector<uint8_t> imageBank = {}) {
        AppDescription d = plainApplication(static_cast<int>(frames.size()));
        d.objectInfos = objectInfos(types);
        d.imageBank = std::move(imageBank);
        for (size_t i = 0; i < frames.size(); i++) {
            std::u16string name = d.frames[i].name;
            d.frames[i] = frames[i];
            d.frames[i].name = name;
        }
        app = loadedApp(d);
        if (!app) return;
        app->startApplication();
        app->run->setClock(&clock);
        if (app->playApplication(false)) run = app->run.get();
    }
    // One tick; with a quit code the frame ends and the next one starts.
    bool tick(int16_t quit = 0) {
        clock.advance(20);
        run->rhQuit = quit;
        return app->playApplication(false);
    }
    CObject* object(int number) const {
        return number >= 0 && static_cast<size_t>(number) < run->rhObjectList.size() ? run->rhObjectList[number] : nullptr;
    }
    CObjInfo* type(int16_t oi) const {
        for (const auto& info : run->rhOiList)
            if (info && info->oilOi == oi) return info.get();
        return nullptr;
    }
    // The type's objects from the head of its chain.
    std::vector<CObject*> chain(int16_t oi) const {
        std::vector<CObject*> objects;
        CObjInfo* info = type(oi);
        for (CObject* o = info != nullptr ? object(info->oilObject) : nullptr; o != nullptr; o = object(o->hoNumNext))
            objects.push_back(o);
        return objects;
    }
};

}  // namespace objecttable

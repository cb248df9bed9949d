// A running frame for the motion kinds: one object of the kind under test (object-info handle 1,
// made by the engine's own registry), actives with a movement part (handles 2 and up), and an event
// program. Expressions are evaluated from the parameters of the program's first action, which a
// test lays out as it likes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Application/AppFixtures.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "Extensions/ExtensionFixture.h"
#include "ObjectWriter.h"
#include "RunClock.h"

namespace directiontest {

constexpr int KIND = 32;
constexpr int KIND_OI = 1;

using exttest::programWriter;

inline EventRecord always() {
    EventRecord r = condition(-1, -1);
    r.flags |= EVFLAGS_ALWAYS;
    return r;
}

// An expression parameter.
inline EventParam value(const ExpressionWriter& e) { return eventparam::expression(22, 0, e); }
inline EventParam number(int32_t v) { return value(ExpressionWriter().integer(v)); }

// The kind's expression n of integer arguments.
inline ExpressionWriter ownExpression(int n, const std::vector<int32_t>& args) {
    ExpressionWriter e;
    e.object(KIND, 80 + n, KIND_OI);
    for (size_t i = 0; i < args.size(); i++) {
        if (i > 0) e.separator();
        e.integer(args[i]);
    }
    if (!args.empty()) e.close();
    return e;
}

// The kind's own action and condition n.
inline EventRecord ownAction(int n, std::vector<EventParam> params = {}) {
    return action(KIND, 80 + n, KIND_OI, std::move(params));
}
inline EventRecord ownCondition(int n, std::vector<EventParam> params = {}) {
    return condition(KIND, -(81 + n), KIND_OI, std::move(params));
}

// A point of the frame, or one relative to the first instance of an object type.
inline EventParam framePoint(int x, int y) {
    EventPosition p;
    p.x = x;
    p.y = y;
    return eventparam::position(p);
}
inline EventParam pointFrom(int parentOi, int dx, int dy) {
    EventPosition p;
    p.parentOi = parentOi;
    p.parentType = 2;
    p.x = dx;
    p.y = dy;
    return eventparam::position(p);
}

struct Active {
    int oi = 2;
    int x = 0, y = 0;
};

class MotionFrame {
public:
    MotionFrame(const std::u16string& kind, const std::vector<uint8_t>& block, const std::vector<Active>& actives,
                const EventProgramWriter& program = programWriter(), std::vector<int> activeTypes = {2}) {
        AppDescription d = plainApplication(1);
        std::vector<gvdwriter::ObjectInfo> infos;
        gvdwriter::ObjectDefinition own;
        own.flags2 = 0x8;
        own.extension = gvdwriter::extensionBlock(0, 0, 0, block);
        infos.push_back({KIND_OI, KIND, 0, 0, 0, u"Kind", own.bytes()});
        for (int oi : activeTypes) {
            gvdwriter::ObjectDefinition def;
            def.oeFlags = gvdwriter::oeflags::movements;
            def.flags2 = 0x8;
            infos.push_back({oi, gvdwriter::objtype::active, 0, 0, 0, u"Active", def.bytes()});
        }
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        d.extensions = std::vector<ExtensionRecord>{{0, kind, u"", std::nullopt, 0}};
        d.extensionMaxHandles = 1;
        std::vector<LevelObjectRecord> objects = {{1, KIND_OI, 0, 0, 0, 0, 0}};
        int handle = 2;
        for (const Active& a : actives) objects.push_back({handle++, a.oi, a.x, a.y, 0, 0, 0});
        d.frames[0].levelObjects = objects;
        d.frames[0].events = program.body();
        run = startedOnClock(app, writeApplication(d), clock);
    }
    ~MotionFrame() { app.reset(); }
    MotionFrame(const MotionFrame&) = delete;
    MotionFrame& operator=(const MotionFrame&) = delete;

    int32_t tick() {
        clock.advance(20);
        return run->doRunLoop();
    }
    template <typename T>
    T* kind() const {
        for (CObject* ho : run->rhObjectList)
            if (CExtension* host = ho != nullptr ? ho->extensionHost() : nullptr)
                if (auto* k = dynamic_cast<T*>(host->ext.get())) return k;
        return nullptr;
    }
    // The actives in table order.
    std::vector<CObject*> actives() const {
        std::vector<CObject*> out;
        for (CObject* ho : run->rhObjectList)
            if (ho != nullptr && ho->hoType == 2) out.push_back(ho);
        return out;
    }
    // Parameter i of the first action of the program.
    tagEVP param(int i) const { return run->rhEvtProg->firstGroup().firstAction().param(i); }
    int32_t integer(int i) const {
        run->rhCurTempValue = run->rhBaseTempValues;
        return run->get_EventExpressionInt(param(i));
    }
    double real(int i) const {
        run->rhCurTempValue = run->rhBaseTempValues;
        return run->get_EventExpressionDouble(param(i));
    }

    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
};

}  // namespace directiontest

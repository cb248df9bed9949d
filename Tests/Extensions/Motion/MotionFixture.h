// A running frame for the motion extensions: extension objects of the kinds named (by their names in
// the engine's table), actives on extension movements, and an event program whose events run when
// global value 1 equals their step number, so a test runs one step per tick. A recording movement
// can be lent every module name: it notes each numbered request with its parameter and answers
// what the test set.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Application/AppFixtures.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "EventWriter.h"
#include "ObjectWriter.h"
#include "ObjectWriterMvtExtensions.h"
#include "RunClock.h"
#include "Support/ScopedMvtMaker.h"

namespace motiontest {

using gvdwriter::Bytes;
using gvdwriter::MovementDefinition;

constexpr int ACTIVE = gvdwriter::objtype::active;

// An extension type: its object type is 32 plus the place of its name among the frame's names.
struct Kind {
    int handle;
    std::u16string name;
    Bytes data{};  // the extension data block
};
// An active type with its movement definitions (the first one is current at creation).
struct Mover {
    int handle;
    std::vector<MovementDefinition> movements;
    std::vector<int16_t> qualifiers{};  // qualifier numbers (without bit 15)
};

inline MovementDefinition onModule(const std::u16string& module, const Bytes& block = gvdwriter::mvtExtensionBlock({})) {
    return gvdwriter::mvtExtensionDefinition(module, block);
}

inline EventProgramWriter programWriter() {
    EventProgramWriter p;
    const int counts[17] = {6, 12, 23, 5, 10, 9, 26, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4};
    for (int k = 0; k < 17; k++) p.nConditions[static_cast<size_t>(k)] = counts[k];
    return p;
}
// "Global value 1 equals the step", the head of an every-tick event.
inline EventRecord atStep(int32_t step) {
    EventRecord r = condition(-1, -8, -1,
                              {eventparam::shortValue(50, 0), eventparam::expression(22, 0, ExpressionWriter().integer(step))});
    r.flags |= EVFLAGS_ALWAYS;
    return r;
}
inline EventRecord always() {
    EventRecord r = condition(-1, -1);
    r.flags |= EVFLAGS_ALWAYS;
    return r;
}
// Sets global value `global` (from 1) to the expression.
inline EventRecord setGlobal(int global, const ExpressionWriter& e) {
    return action(-1, 3, -1, {eventparam::shortValue(50, global - 1), eventparam::expression(22, 0, e)});
}
// Adds the expression to global value `global` (from 1).
inline EventRecord addGlobal(int global, const ExpressionWriter& e) {
    return action(-1, 5, -1, {eventparam::shortValue(50, global - 1), eventparam::expression(22, 0, e)});
}
inline EventParam intParam(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); }
inline EventParam realParam(double v) { return eventparam::expression(23, 0, ExpressionWriter().real(v)); }
inline EventParam exprParam(const ExpressionWriter& e) { return eventparam::expression(22, 0, e); }
inline EventParam objectParam(int oi) { return eventparam::object(oi, ACTIVE); }

// An extension expression token with its arguments: expression n of the type, the arguments given
// as integer or double constants.
struct Arg {
    bool real = false;
    double v = 0;
};
inline Arg I(int32_t v) { return {false, static_cast<double>(v)}; }
inline Arg D(double v) { return {true, v}; }
inline ExpressionWriter extExpression(int type, int oi, int n, const std::vector<Arg>& args = {}) {
    ExpressionWriter e;
    e.object(type, 80 + n, oi);
    for (size_t i = 0; i < args.size(); i++) {
        if (i > 0) e.separator();
        if (args[i].real)
            e.real(args[i].v);
        else
            e.integer(static_cast<int32_t>(args[i].v));
    }
    if (!args.empty()) e.close();
    return e;
}

// A request that reached a recording movement.
struct Request {
    const CObject* object;
    int32_t code;
    double value;
    bool operator==(const Request&) const = default;
};
inline std::vector<Request>& requests() {
    static std::vector<Request> r;
    return r;
}
// Answers of the recording movements by request code.
inline std::map<int32_t, double>& answers() {
    static std::map<int32_t, double> a;
    return a;
}

struct RecordingMovement : CRunMvtExtension {
    double actionEntry(int32_t action) override {
        requests().push_back({ho, action, getParamDouble()});
        auto it = answers().find(action);
        return it != answers().end() ? it->second : 0.0;
    }
};

inline const std::vector<std::u16string>& allModules() {
    using namespace gvdwriter::mvtmodule;
    static const std::vector<std::u16string> names = {circular, regpolygon, sinewave, ellipse,      invaders,
                                                      vector,   presentation, spaceship, dragdrop, inandout};
    return names;
}

// Every module name lent to the recording movement while it lives.
struct LentRecorders {
    std::vector<std::unique_ptr<ScopedMvtMaker>> lent;
    LentRecorders() {
        requests().clear();
        answers().clear();
        for (const std::u16string& m : allModules())
            lent.push_back(std::make_unique<ScopedMvtMaker>(
                m, [] { return std::unique_ptr<CRunMvtExtension>(std::make_unique<RecordingMovement>()); }));
    }
};

class MotionFrame {
public:
    MotionFrame(const std::vector<Kind>& kinds, const std::vector<Mover>& movers,
                const std::vector<LevelObjectRecord>& objects, const EventProgramWriter& program = programWriter()) {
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
        for (const Mover& m : movers) {
            gvdwriter::ObjectDefinition def;
            def.flags2 = 0x8;
            if (!m.movements.empty()) {
                def.oeFlags = gvdwriter::oeflags::movements | gvdwriter::oeflags::sprites;  // the sprite runs the movement
                def.movements = gvdwriter::movementBlock(m.movements, false);
            }
            for (size_t i = 0; i < m.qualifiers.size() && i < 8; i++) def.qualifiers[i] = m.qualifiers[i];
            infos.push_back({m.handle, ACTIVE, 0, 0, 0, u"Mover", def.bytes()});
        }
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        d.extensions = list;
        d.extensionMaxHandles = static_cast<int>(list.size());
        d.frames[0].levelObjects = objects;
        d.frames[0].width = 640, d.frames[0].height = 480;
        d.frames[0].virtualRect = std::vector<int32_t>{0, 0, 640, 480};
        EventProgramWriter p = program;
        p.event({always()}, {setGlobal(1, ExpressionWriter().integer(0))});  // each step runs once
        d.frames[0].events = p.body();
        start(writeApplication(d));
    }
    // A data file written elsewhere (by the packer).
    explicit MotionFrame(const std::vector<uint8_t>& file) { start(file); }
    void start(const std::vector<uint8_t>& file) {
        app = appOver(file);
        app->folders.documents = "/nonexistent-gvd-test/documents";
        if (!app->load()) return;
        app->startApplication();
        app->run->setClock(&clock);
        if (app->playApplication(false)) run = app->run.get();
    }
    ~MotionFrame() { app.reset(); }
    MotionFrame(const MotionFrame&) = delete;
    MotionFrame& operator=(const MotionFrame&) = delete;

    int type(int handle) const { return kindOf.at(handle); }
    // One tick, the events of the step running in it.
    void step(int32_t n, int32_t ms = 20) {
        app->setGlobalValueAt(0, CValue(n));
        tick(ms);
    }
    void tick(int32_t ms = 20) {
        clock.advance(ms);
        app->playApplication(false);
    }
    CValue* global(int n) { return app->getGlobalValueAt(n - 1); }
    // The objects of a type, in table order.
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
    template <typename T>
    T* ext(int oi) const {
        auto* host = dynamic_cast<CExtension*>(object(oi));
        return host != nullptr ? dynamic_cast<T*>(host->ext.get()) : nullptr;
    }

    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    std::map<int, int> kindOf;
};

}  // namespace motiontest

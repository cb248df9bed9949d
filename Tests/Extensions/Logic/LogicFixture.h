// A frame of the engine's own logic extension objects among actives, playing an event program on
// the manual clock: the extension kinds are the registry's classes, found by their names. Results
// of expressions are read back from the actives' alterable values and strings.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Application/AppFixtures.h"
#include "CExtension.h"
#include "CObjInfo.h"
#include "CRVal.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "EventWriter.h"
#include "ObjectWriter.h"
#include "RunClock.h"

namespace logictest {

constexpr uint32_t VALUES = 0x100;
constexpr uint32_t NOT_AT_START = 0x20000;  // a type of the frame whose objects events create
constexpr int ACTIVE = 2;

inline gvdwriter::ObjectInfo activeType(int handle, std::u16string name, uint32_t flags = 0) {
    gvdwriter::ObjectDefinition def;
    def.oeFlags = VALUES | flags;
    def.flags2 = 0x8;
    return {handle, gvdwriter::objtype::active, 0, 0, 0, std::move(name), def.bytes()};
}
// An extension type of the frame's extension number k (object type 32 + k).
inline gvdwriter::ObjectInfo extensionType(int handle, int k, std::u16string name, const gvdwriter::Bytes& data = {}) {
    gvdwriter::ObjectDefinition def;
    def.flags2 = 0x8;
    def.extension = gvdwriter::extensionBlock(0, 0, 0, data);
    return {handle, 32 + k, 0, 0, 0, std::move(name), def.bytes()};
}

inline ExpressionWriter number(int32_t v) { return ExpressionWriter().integer(v); }
inline EventParam expr(const ExpressionWriter& e) { return eventparam::expression(22, 0, e); }
inline EventParam expr(int32_t v) { return expr(number(v)); }
inline EventParam text(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); }
inline EventParam textExpr(const ExpressionWriter& e) { return eventparam::expression(45, 0, e); }
inline EventRecord always() { return everyTick(condition(-1, -1)); }
// Alterable value n of the active type set to the expression; alterable string n likewise.
inline EventRecord setValue(int oi, int n, const ExpressionWriter& e) {
    return action(ACTIVE, 31, oi, {eventparam::valueNumber(n), expr(e)});
}
inline EventRecord addValue(int oi, int n, int32_t v) {
    return action(ACTIVE, 32, oi, {eventparam::valueNumber(n), expr(v)});
}
inline EventRecord setString(int oi, int n, const ExpressionWriter& e) {
    return action(ACTIVE, 49, oi, {eventparam::stringNumber(n), textExpr(e)});
}
// The extension's own expression n of the type with its arguments, appended to e.
inline ExpressionWriter& own(ExpressionWriter& e, int type, int oi, int n, const std::vector<ExpressionWriter>& args = {}) {
    e.object(type, 80 + n, oi);
    for (size_t i = 0; i < args.size(); i++) {
        if (i > 0) e.separator();
        e.append(args[i]);
    }
    if (!args.empty()) e.close();
    return e;
}
inline ExpressionWriter own(int type, int oi, int n, const std::vector<ExpressionWriter>& args = {}) {
    ExpressionWriter e;
    own(e, type, oi, n, args);
    return e;
}
inline EventRecord ownAction(int type, int oi, int n, std::vector<EventParam> params = {}) {
    return action(type, 80 + n, oi, std::move(params));
}
inline EventRecord ownCondition(int type, int oi, int n, std::vector<EventParam> params = {}, bool negated = false) {
    EventRecord r = condition(type, -(81 + n), oi, std::move(params));
    if (negated) r.flags2 |= EVFLAG2_NOT;
    return r;
}

inline EventProgramWriter programWriter() {
    EventProgramWriter w;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
    w.nConditions[7 + 2] = 1;
    return w;
}

struct FrameLayout {
    std::vector<gvdwriter::ObjectInfo> types;
    std::vector<std::u16string> extensions;  // the extension list: number k is object type 32 + k
    std::vector<LevelObjectRecord> objects;
    std::optional<std::vector<LayerRecord>> layers;
};

class LogicFrame {
public:
    LogicFrame(const FrameLayout& layout, const EventProgramWriter& program) {
        AppDescription d = plainApplication(1, false);
        DataWriter w;
        gvdwriter::writeObjectInfos(w, layout.types);
        d.objectInfos = w.bytes;
        std::vector<ExtensionRecord> records;
        for (size_t k = 0; k < layout.extensions.size(); k++)
            records.push_back({static_cast<int>(k), layout.extensions[k], u"", std::nullopt, 0});
        d.extensions = records;
        d.extensionMaxHandles = static_cast<int>(records.size());
        d.frames[0].levelObjects = layout.objects;
        d.frames[0].layers = layout.layers;
        d.frames[0].events = program.body();
        app = appOver(writeApplication(d));
        app->folders.documents = "/nonexistent-gvd-test/documents";
        if (!app->load()) return;
        app->startApplication();
        app->run->setClock(&clock);
        if (!app->playApplication(false)) return;
        run = app->run.get();
    }
    ~LogicFrame() { app.reset(); }

    int32_t tick() {
        clock.advance(20);
        return run->doRunLoop();
    }
    // The live objects of the object-info handle, in table order.
    std::vector<CObject*> objects(int oi) const {
        std::vector<CObject*> out;
        for (CObject* ho : run->rhObjectList)
            if (ho != nullptr && ho->hoOi == oi) out.push_back(ho);
        return out;
    }
    CObject* object(int oi, size_t k = 0) const {
        std::vector<CObject*> all = objects(oi);
        return k < all.size() ? all[k] : nullptr;
    }
    // The extension object of the first object of the handle, as its class.
    template <typename T>
    T* kind(int oi) const {
        CObject* ho = object(oi);
        CExtension* host = ho != nullptr ? ho->extensionHost() : nullptr;
        return host != nullptr ? dynamic_cast<T*>(host->ext.get()) : nullptr;
    }
    static CValue* value(CObject* ho, int n = 0) { return ho != nullptr && ho->rov ? ho->rov->getValue(n) : nullptr; }
    static int32_t intValue(CObject* ho, int n = 0) {
        CValue* v = value(ho, n);
        return v != nullptr ? v->getInt() : -999;
    }
    static std::u16string string(CObject* ho, int n = 0) {
        return ho != nullptr && ho->rov ? ho->rov->getString(n) : u"<none>";
    }
    std::vector<int32_t> values(int oi, int n = 0) const {
        std::vector<int32_t> out;
        for (CObject* ho : objects(oi)) out.push_back(intValue(ho, n));
        return out;
    }

    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
};

}  // namespace logictest

// A frame of the device family's extension objects beside one active ("Board", whose alterable
// values and strings receive what the events read), playing an event program on the manual clock.
// The extension list holds the seven kinds in the order of KINDS, so kind k is object type 32 + k.
// The same game can be started bare (DeviceFrame) or launched by the delegate with its run view
// (Player/LaunchedGame.h's Launched, through deviceGame).
#pragma once


#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../Application/AppFixtures.h"
#include "CExtension.h"
#include "CRVal.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "EventWriter.h"
#include "ObjectWriter.h"
#include "RunClock.h"
#include "StringUtilities.h"

namespace devicetest {

enum Kind : int { GET = 0, IOS, GETDEVICE, RATEME, ACCELEROMETER, LOCATION, MULTITOUCH, KIND_COUNT };
inline const char16_t* const KINDS[KIND_COUNT] = {u"get",           u"iOS",      u"iOSGetDevice", u"RateMe",
                                                  u"Accelerometer", u"Location", u"MultipleTouch"};
constexpr int BOARD = 1;  // the active's object-info handle
constexpr int ACTIVE = 2;

inline int typeOf(Kind k) { return 32 + k; }

// One extension object of the frame: its object-info handle, kind and data block.
struct DeviceObject {
    int oi;
    Kind kind;
    std::vector<uint8_t> block = {};
};

inline ExpressionWriter number(int32_t v) { return ExpressionWriter().integer(v); }
inline EventParam expr(const ExpressionWriter& e) { return eventparam::expression(22, 0, e); }
inline EventParam expr(int32_t v) { return expr(number(v)); }
inline EventParam text(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string16(s)); }
inline EventParam textExpr(const ExpressionWriter& e) { return eventparam::expression(45, 0, e); }
inline EventRecord always() { return everyTick(condition(-1, -1)); }
// A condition tested in the every-tick list only: behind a first condition that is always true (an
// event whose first condition is the object's own is also run when the object raises it).
inline std::vector<EventRecord> tested(EventRecord cnd) { return {always(), std::move(cnd)}; }
// True the first time only.
inline EventRecord once() { return everyTick(condition(-1, -6)); }

// Alterable value n of the board set to the expression, raised by 1, or its string n set.
inline EventRecord setValue(int n, const ExpressionWriter& e) {
    return action(ACTIVE, 31, BOARD, {eventparam::valueNumber(n), expr(e)});
}
inline EventRecord addValue(int n, int32_t v) { return action(ACTIVE, 32, BOARD, {eventparam::valueNumber(n), expr(v)}); }
inline EventRecord setString(int n, const ExpressionWriter& e) {
    return action(ACTIVE, 49, BOARD, {eventparam::stringNumber(n), textExpr(e)});
}
// Expression n of the object type `oi` of the kind, with its arguments.
inline ExpressionWriter own(Kind k, int oi, int n, const std::vector<ExpressionWriter>& args = {}) {
    ExpressionWriter e;
    e.object(typeOf(k), 80 + n, oi);
    for (size_t i = 0; i < args.size(); i++) {
        if (i > 0) e.separator();
        e.append(args[i]);
    }
    if (!args.empty()) e.close();
    return e;
}
inline EventRecord ownAction(Kind k, int oi, int n, std::vector<EventParam> params = {}) {
    return action(typeOf(k), 80 + n, oi, std::move(params));
}
inline EventRecord ownCondition(Kind k, int oi, int n, std::vector<EventParam> params = {}, bool negated = false) {
    EventRecord r = condition(typeOf(k), -(81 + n), oi, std::move(params));
    if (negated) r.flags2 |= EVFLAG2_NOT;
    return r;
}

inline EventProgramWriter programWriter() {
    EventProgramWriter w;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
    return w;
}

// The game: one frame holding the board and the objects, then an empty second frame. The
// extension list holds the named kinds, kind k as object type 32 + k; an object is anything with
// the object-info handle `oi`, its kind's number `kind` and its data block `block`.
template <typename Object>
AppDescription kindsGame(const std::vector<const char16_t*>& kinds, const std::vector<Object>& objects,
                         const EventProgramWriter& program) {
    AppDescription d = plainApplication(2, true);
    std::vector<gvdwriter::ObjectInfo> infos;
    gvdwriter::ObjectDefinition board;
    board.oeFlags = 0x100;
    board.flags2 = 0x8;
    infos.push_back({BOARD, gvdwriter::objtype::active, 0, 0, 0, u"Board", board.bytes()});
    std::vector<LevelObjectRecord> level = {{1, BOARD, 0, 0, 0, 0, 0}};
    std::vector<int> made;
    int handle = 2;
    for (const Object& o : objects) {
        const int kind = static_cast<int>(o.kind);
        if (std::find(made.begin(), made.end(), o.oi) == made.end()) {
            gvdwriter::ObjectDefinition def;
            def.flags2 = 0x8;
            def.extension = gvdwriter::extensionBlock(0, 0, 0, o.block);
            infos.push_back({o.oi, 32 + kind, 0, 0, 0, kinds[static_cast<size_t>(kind)], def.bytes()});
            made.push_back(o.oi);
        }
        level.push_back({handle++, o.oi, 0, 0, 0, 0, 0});
    }
    DataWriter w(true);
    gvdwriter::writeObjectInfos(w, infos);
    d.objectInfos = w.bytes;
    std::vector<ExtensionRecord> records;
    for (size_t k = 0; k < kinds.size(); k++) records.push_back({static_cast<int>(k), kinds[k], u"", std::nullopt, 0});
    d.extensions = records;
    d.extensionMaxHandles = static_cast<int>(kinds.size());
    d.frames[0].levelObjects = level;
    EventProgramWriter p = program;
    p.unicode = true;
    d.frames[0].events = p.body();
    return d;
}
inline AppDescription deviceGame(const std::vector<DeviceObject>& objects, const EventProgramWriter& program) {
    return kindsGame(std::vector<const char16_t*>(KINDS, KINDS + KIND_COUNT), objects, program);
}

// The extension objects of the kind class in the run, in table order.
template <typename T>
std::vector<T*> extensionsOf(CRun* run) {
    std::vector<T*> out;
    if (run == nullptr) return out;
    for (CObject* o : run->rhObjectList)
        if (auto* host = o != nullptr ? o->extensionHost() : nullptr)
            if (auto* e = dynamic_cast<T*>(host->ext.get())) out.push_back(e);
    return out;
}
template <typename T>
T* extensionOf(CRun* run, size_t k = 0) {
    std::vector<T*> all = extensionsOf<T>(run);
    return k < all.size() ? all[k] : nullptr;
}

inline CObject* boardOf(CRun* run) {
    if (run == nullptr) return nullptr;
    for (CObject* o : run->rhObjectList)
        if (o != nullptr && o->hoOi == BOARD && o->hoType == ACTIVE) return o;
    return nullptr;
}
inline int32_t boardValue(CRun* run, int n) {
    CObject* b = boardOf(run);
    return b != nullptr && b->rov ? b->rov->getValue(n)->getInt() : INT32_MIN;
}
inline double boardDouble(CRun* run, int n) {
    CObject* b = boardOf(run);
    return b != nullptr && b->rov ? b->rov->getValue(n)->getDouble() : -1e300;
}
inline std::u16string boardString(CRun* run, int n) {
    CObject* b = boardOf(run);
    return b != nullptr && b->rov ? b->rov->getString(n) : u"<no board>";
}

// The game started bare, on the manual clock; starting it plays its first loop.
class DeviceFrame {
public:
    DeviceFrame(const std::vector<DeviceObject>& objects, const EventProgramWriter& program = programWriter()) {
        run = startedOnClock(app, writeApplication(deviceGame(objects, program)), clock);
    }
    ~DeviceFrame() { app.reset(); }
    DeviceFrame(const DeviceFrame&) = delete;
    DeviceFrame& operator=(const DeviceFrame&) = delete;

    int32_t tick() {
        clock.advance(20);
        return run->doRunLoop();
    }
    template <typename T>
    T* kind(size_t k = 0) const {
        return extensionOf<T>(run, k);
    }
    int32_t value(int n) const { return boardValue(run, n); }
    double real(int n) const { return boardDouble(run, n); }
    std::u16string string(int n) const { return boardString(run, n); }

    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
};

}  // namespace devicetest

namespace devicetest {

// The board's value n.
inline ExpressionWriter boardValueExpr(int n) { return ExpressionWriter().objectNumbered(ACTIVE, 16, BOARD, n); }
// Value n becomes n * 10 + digit: the events that ran, in their order, as the digits of a number.
inline EventRecord appendDigit(int n, int digit) {
    return setValue(n, boardValueExpr(n).mul().integer(10).add().integer(digit));
}

}  // namespace devicetest

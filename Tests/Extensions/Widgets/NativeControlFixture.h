// A frame of native controls (buttons and edit boxes) beside one active ("Board", whose alterable
// values and strings receive what the events read), launched by the delegate with its run view on a
// manual clock, so the controls lie on the view's layer and take its touches and typed input. The
// extension list holds the three kinds in the order of NATIVE_KINDS: kind k is object type 32 + k.
// The image bank holds a red 10 x 10 image (handle 1) and a green 12 x 8 one (handle 2).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "CExtension.h"
#include "CRVal.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "EventWriter.h"
#include "ImageWriter.h"
#include "ObjectWriter.h"
#include "Player/LaunchedGame.h"

namespace nativetest {

enum Kind : int { BUTTON = 0, SINGLE, MULTIPLE, NATIVE_KIND_COUNT };
inline const char16_t* const NATIVE_KINDS[NATIVE_KIND_COUNT] = {u"iOSButton", u"iOSSingleEdit", u"iOSMultipleEdit"};
constexpr int BOARD = 1;
constexpr int ACTIVE = 2;
constexpr int RED_IMAGE = 1, GREEN_IMAGE = 2;

inline int typeOf(Kind k) { return 32 + k; }

struct NativeObject {
    int oi;
    Kind kind;
    std::vector<uint8_t> block;
    int32_t x = 0, y = 0;
    int32_t version = 1;
};

inline ExpressionWriter number(int32_t v) { return ExpressionWriter().integer(v); }
inline EventParam expr(const ExpressionWriter& e) { return eventparam::expression(22, 0, e); }
inline EventParam expr(int32_t v) { return expr(number(v)); }
inline EventParam text(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string16(s)); }
inline EventRecord always() { return everyTick(condition(-1, -1)); }
// A condition tested in the every-tick list only, behind one that is always true.
inline std::vector<EventRecord> tested(EventRecord cnd) { return {always(), std::move(cnd)}; }

inline EventRecord setValue(int n, const ExpressionWriter& e) {
    return action(ACTIVE, 31, BOARD, {eventparam::valueNumber(n), expr(e)});
}
inline EventRecord addValue(int n, int32_t v) { return action(ACTIVE, 32, BOARD, {eventparam::valueNumber(n), expr(v)}); }
inline EventRecord setString(int n, const ExpressionWriter& e) {
    return action(ACTIVE, 49, BOARD, {eventparam::stringNumber(n), eventparam::expression(45, 0, e)});
}
// The board's value n equals v.
inline EventRecord boardValueIs(int n, int32_t v) {
    return condition(ACTIVE, -27, BOARD, {eventparam::valueNumber(n), expr(v)});
}
inline ExpressionWriter boardValueExpr(int n) { return ExpressionWriter().objectNumbered(ACTIVE, 16, BOARD, n); }
// Value n becomes n * 10 + digit: the events that ran, in their order, as digits.
inline EventRecord appendDigit(int n, int digit) {
    return setValue(n, boardValueExpr(n).mul().integer(10).add().integer(digit));
}
inline ExpressionWriter own(Kind k, int oi, int n) {
    ExpressionWriter e;
    e.object(typeOf(k), 80 + n, oi);
    return e;
}
inline EventRecord ownAction(Kind k, int oi, int n, std::vector<EventParam> params = {}) {
    return action(typeOf(k), 80 + n, oi, std::move(params));
}
inline EventRecord ownCondition(Kind k, int oi, int n) { return condition(typeOf(k), -(81 + n), oi); }

inline EventProgramWriter nativeProgram() {
    EventProgramWriter w;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
    return w;
}

// The game: one frame (of the given size) holding the board and the objects, then an empty one.
inline AppDescription nativeGame(const std::vector<NativeObject>& objects, const EventProgramWriter& program,
                                 bool unicode = true, int32_t frameWidth = 320, int32_t frameHeight = 240) {
    AppDescription d = plainApplication(2, unicode);
    d.frames[0].width = frameWidth;
    d.frames[0].height = frameHeight;
    d.frames[0].virtualRect = std::vector<int32_t>{0, 0, frameWidth, frameHeight};
    std::vector<gvdwriter::ObjectInfo> infos;
    gvdwriter::ObjectDefinition board;
    board.oeFlags = 0x100;
    board.flags2 = 0x8;
    infos.push_back({BOARD, gvdwriter::objtype::active, 0, 0, 0, u"Board", board.bytes()});
    std::vector<LevelObjectRecord> level = {{1, BOARD, 0, 0, 0, 0, 0}};
    std::vector<int> made;
    int handle = 2;
    for (const NativeObject& o : objects) {
        if (std::find(made.begin(), made.end(), o.oi) == made.end()) {
            gvdwriter::ObjectDefinition def;
            def.flags2 = 0x8;
            def.extension = gvdwriter::extensionBlock(o.version, 0, 0, o.block);
            infos.push_back({o.oi, typeOf(o.kind), 0, 0, 0, NATIVE_KINDS[o.kind], def.bytes()});
            made.push_back(o.oi);
        }
        level.push_back({handle++, o.oi, o.x, o.y, 0, 0, 0});
    }
    DataWriter w(unicode);
    gvdwriter::writeObjectInfos(w, infos);
    d.objectInfos = w.bytes;
    DataWriter bank;
    writeImageBankBody(bank, 3, {solidImage(RED_IMAGE, 10, 10, 0, 0, 0xFFFF0000), solidImage(GREEN_IMAGE, 12, 8, 0, 0, 0xFF00FF00)});
    d.imageBank = bank.bytes;
    std::vector<ExtensionRecord> records;
    for (int k = 0; k < NATIVE_KIND_COUNT; k++) records.push_back({k, NATIVE_KINDS[k], u"", std::nullopt, 0});
    d.extensions = records;
    d.extensionMaxHandles = NATIVE_KIND_COUNT;
    d.frames[0].levelObjects = level;
    EventProgramWriter p = program;
    p.unicode = unicode;
    d.frames[0].events = p.body();
    return d;
}

// The launched game; its first tick starts the frame.
struct NativeGame {
    explicit NativeGame(const std::vector<NativeObject>& objects, const EventProgramWriter& program = nativeProgram(),
                        bool unicode = true, int32_t frameWidth = 320, int32_t frameHeight = 240)
        : l(nativeGame(objects, program, unicode, frameWidth, frameHeight)) {
        if (l.view != nullptr) l.tick();
    }
    // A game described elsewhere (a frame of other kinds), launched the same way.
    explicit NativeGame(AppDescription description) : l(std::move(description)) {
        if (l.view != nullptr) l.tick();
    }
    bool ready() const { return l.view != nullptr && l.app != nullptr && l.app->run != nullptr; }
    void tick() { l.tick(); }
    CRun* run() const { return l.app->run.get(); }

    template <typename T>
    T* kind(size_t k = 0) const {
        size_t seen = 0;
        for (CObject* o : run()->rhObjectList)
            if (auto* host = o != nullptr ? o->extensionHost() : nullptr)
                if (auto* e = dynamic_cast<T*>(host->ext.get()); e != nullptr && seen++ == k) return e;
        return nullptr;
    }
    CObject* board() const {
        for (CObject* o : run()->rhObjectList)
            if (o != nullptr && o->hoOi == BOARD && o->hoType == ACTIVE) return o;
        return nullptr;
    }
    int32_t value(int n) const {
        CObject* b = board();
        return b != nullptr && b->rov ? b->rov->getValue(n)->getInt() : INT32_MIN;
    }
    std::u16string string(int n) const {
        CObject* b = board();
        return b != nullptr && b->rov ? b->rov->getString(n) : u"<no board>";
    }

    // Touches queued for the next tick, in run-view points.
    void touch(int64_t id, platform::TouchPhase phase, double x, double y) {
        CTouch t;
        t.identifier = id;
        t.phase = phase;
        t.x = x;
        t.y = y;
        l.view->queueTouch(t);
    }
    // A tap (down and up at the point) in the next tick.
    void tap(double x, double y) {
        touch(++lastTouch, platform::TouchPhase::Began, x, y);
        touch(lastTouch, platform::TouchPhase::Ended, x, y);
    }

    Launched l;
    int64_t lastTouch = 0;
};

}  // namespace nativetest

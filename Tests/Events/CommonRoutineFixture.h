// A linked frame of two active types and a counter type, with a qualifier listing the first active
// type and the counter, playing an event program on the manual clock. Its loop parts can raise a
// collision of two objects from the first object's turn, as the collision pass would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "CEventLoopParts.h"
#include "CValue.h"
#include "Events/EventLinkFixtures.h"

namespace commontest {

constexpr int16_t A = 1, B = 2, C = 3;  // actives A and B, counter C
constexpr int QUAL = 0x8000 | 5;        // lists A and C
constexpr uint32_t VALUES = 0x100, ANIMATES = 0x20;
constexpr uint32_t ACTIVE_FLAGS = eventlink::MOVES | eventlink::SPRITES | VALUES | ANIMATES;

inline ExpressionWriter number(int32_t v) { return ExpressionWriter().integer(v); }
inline EventParam expr(int32_t v, int comparison = 0) { return eventparam::expression(22, comparison, number(v)); }
inline EventParam textExpr(std::u16string_view s, int comparison = 0) {
    return eventparam::expression(45, comparison, ExpressionWriter().string(s));
}
inline EventRecord always() { return everyTick(condition(-1, -1)); }
inline EventRecord negated(EventRecord r) {
    r.flags2 |= EVFLAG2_NOT;
    return r;
}
inline int typeOf(int oi) { return oi == C ? 7 : 2; }
// Action 31 (set alterable value n) with a constant; action 32 adds.
inline EventRecord setValue(int oi, int n, int32_t v) {
    return action(typeOf(oi), 31, oi, {eventparam::valueNumber(n), expr(v)});
}
inline EventRecord addValue(int oi, int n, int32_t v) {
    return action(typeOf(oi), 32, oi, {eventparam::valueNumber(n), expr(v)});
}

// The object infos of A, B and C as the frame has them (A and C in the qualifier), each active
// with the animation block `animationsOf` gives for its handle.
inline void writeCommonTypes(AppDescription& d, const std::function<gvdwriter::Bytes(int)>& animationsOf) {
    std::vector<gvdwriter::ObjectInfo> infos;
    const std::pair<int, int> kinds[] = {{A, 2}, {B, 2}, {C, 7}};
    for (auto [oi, kind] : kinds) {
        gvdwriter::ObjectDefinition def;
        def.oeFlags = kind == 2 ? ACTIVE_FLAGS : VALUES;
        def.flags2 = 0x8;
        if (oi != B) def.qualifiers[0] = QUAL & 0x7FFF;
        if (kind == 2) def.animations = animationsOf(oi);
        infos.push_back({oi, kind, 0, 0, 0, u"Type", def.bytes()});
    }
    DataWriter objects;
    gvdwriter::writeObjectInfos(objects, infos);
    d.objectInfos = objects.bytes;
}

// Loop parts that raise a collision between two objects from the first one's turn, while asked.
class CollisionParts : public CEventLoopParts {
public:
    std::function<bool()> colliding;  // asked once a loop
    CObject* first = nullptr;
    CObject* second = nullptr;
    std::vector<bool> stopOnly;  // per raised collision: whether only the stop actions were to run
    std::function<void(CRun&, CObject*)> onTurn;  // after each object's turn
    void handleObject(CRun& run, CObject* ho) override {
        CEventLoopParts::handleObject(run, ho);
        if (onTurn) onTurn(run, ho);
        if (ho != first || second == nullptr || !colliding || !colliding()) return;
        CEventProgram* prog = run.rhEvtProg;
        prog->rhCurParam[0] = second->hoOi;
        prog->rh1stObjectNumber = second->hoNumber;
        prog->handle_Event(first, evrec::makeCode(first->hoType, -14));
        stopOnly.push_back(prog->rh3DoStop);
    }
    // Raises the object's condition n with the parameter, as the object model does.
    static void raise(CRun& run, CObject* ho, int n, int32_t param) {
        run.rhEvtProg->rhCurParam[0] = param;
        run.rhEvtProg->handle_Event(ho, evrec::makeCode(ho->hoType, n));
    }
};

struct CommonFrame {
    // `nA` actives of A, `nB` of B and `nC` counters, at (10 i, 10 i).
    explicit CommonFrame(EventProgramWriter program, int nA = 3, int nB = 1, int nC = 2,
                         std::function<void(AppDescription&)> adjust = {}) {
        eventlink::LinkFrame f;
        f.adjust = std::move(adjust);
        f.types = {{A, 2, ACTIVE_FLAGS, {QUAL & 0x7FFF}}, {B, 2, ACTIVE_FLAGS, {}}, {C, 7, VALUES, {QUAL & 0x7FFF}}};
        int k = 0;
        for (int i = 0; i < nA; i++, k++) f.objects.push_back({10 + k, A, 10 * k, 10 * k, 0, 0, 0});
        for (int i = 0; i < nB; i++, k++) f.objects.push_back({10 + k, B, 10 * k, 10 * k, 0, 0, 0});
        for (int i = 0; i < nC; i++, k++) f.objects.push_back({10 + k, C, 10 * k, 10 * k, 0, 0, 0});
        program.qualifiers = {{QUAL, 2}};
        const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
        for (int t = 0; t < 7; t++) program.nConditions[static_cast<size_t>(t)] = systemConditions[t];
        program.nConditions[7 + 2] = 1;
        program.nConditions[7 + 7] = 1;
        linked = std::make_unique<eventlink::LinkedRun>(f, program);
        run = linked->run;
        EXPECT_NE(run, nullptr);
        if (run == nullptr) return;
        prog = linked->prog;
        run->setParts(&parts);
        mixQualifier();
    }
    // Linking gathers a qualifier's types of one kind; the counter type joins it here, as a
    // qualifier of objects of several kinds (an extension object's, say) would hold it.
    void mixQualifier() {
        if (!prog->qualToOiList || prog->nQualifiers < 1) return;
        CQualToOiList& q = prog->qualToOiList[0];
        int16_t c = linked->index(C);
        if (c < 0) return;
        std::vector<int16_t> pairs;
        for (int k = 0; q.qoiList && q.qoiList[k] != -1; k += 2) pairs.insert(pairs.end(), {q.qoiList[k], q.qoiList[k + 1]});
        pairs.insert(pairs.end(), {C, c, -1, -1});
        q.qoiList = std::make_unique<int16_t[]>(pairs.size());
        std::copy(pairs.begin(), pairs.end(), q.qoiList.get());
        q.nQoi = static_cast<int16_t>(pairs.size() - 2);
    }
    // The objects of a type in the order of its chain, the order of its selection.
    std::vector<CObject*> chain(int16_t oi) const {
        std::vector<CObject*> out;
        CObjInfo* info = linked->type(oi);
        for (int16_t n = info != nullptr ? info->oilObject : -1; n >= 0 && out.size() < run->rhObjectList.size();
             n = run->rhObjectList[static_cast<size_t>(n)]->hoNumNext)
            out.push_back(run->rhObjectList[static_cast<size_t>(n)]);
        return out;
    }
    std::vector<CObject*> objects(int16_t oi) const { return linked->objects(oi); }
    int32_t tick() {
        linked->clock.advance(20);
        return run->doRunLoop();
    }
    static int32_t value(CObject* ho, int n = 0) {
        return ho != nullptr && ho->rov ? ho->rov->getValue(n)->getInt() : -999;
    }
    // Value n of every object of the types, in table order.
    std::vector<int32_t> values(const std::vector<int16_t>& types, int n = 0) const {
        std::vector<int32_t> out;
        for (int16_t oi : types)
            for (CObject* ho : objects(oi)) out.push_back(value(ho, n));
        return out;
    }
    void clearValues() {
        for (CObject* ho : run->rhObjectList)
            if (ho != nullptr && ho->rov) ho->rov->getValue(0)->forceInt(0);
    }

    CollisionParts parts;
    std::unique_ptr<eventlink::LinkedRun> linked;
    CRun* run = nullptr;
    CEventProgram* prog = nullptr;
};

}  // namespace commontest

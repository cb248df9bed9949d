// Events raised from inside an action: the action list under way, and the selection its event
// made, are kept while the raised events run and given back once they end.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "CEventProgram.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "SelectionChain.h"

namespace {

// The two directions of a kept field.
constexpr auto keepField = [](const auto& field, auto& kept) { kept = field; };
constexpr auto giveFieldBack = [](auto& field, const auto& kept) { field = kept; };

}  // namespace

template <typename F>
void CEventProgram::eachKeptField(KeptList& k, F&& f) {
    f(rhEventGroup, k.group);
    f(rh4ActionStart, k.actionStart);
    f(rh2ActionLoopCount, k.loopCount);
    f(rh2ActionLoop, k.actionLoop);
    f(rh2ActionOn, k.actionOn);
    f(rh4ConditionsFalse, k.conditionsFalse);
    f(rh3DoStop, k.doStop);
    f(repeatFlag, k.repeat);
    f(rh2EnablePick, k.enablePick);
    for (int i = 0; i < 4; i++) f(rh4PickFlags[i], k.pickFlags[i]);
    f(rh2EventPos, k.eventPos);
    f(rh2EventPosOiList, k.eventPosOiList);
    f(rh2EventPrev, k.eventPrev);
    f(rh2EventPrevOiList, k.eventPrevOiList);
    f(rh2EventType, k.eventType);
    f(rh2EventQualPos, k.eventQualPos);
    f(rh2EventQualPosNum, k.eventQualPosNum);
    f(evtNSelectedObjects, k.nSelected);
    f(rhCurCode, k.curCode);
    f(rhCurParam[1], k.curParam1);
    f(rhCurOi, k.curOi);
    f(rh1stObjectNumber, k.firstObjectNumber);
    f(rh4_2ndObject, k.secondObject);
    if (rhPtr != nullptr) {
        f(rhPtr->rhBaseTempValues, k.baseTemp);
        f(rhPtr->rhCurTempValue, k.curTemp);
    }
}

template <typename F>
void CEventProgram::eachKeptSelection(CObjInfo& oil, KeptType& t, F&& f) {
    f(oil.oilListSelected, t.head);
    f(oil.oilNumOfSelected, t.count);
}

template <typename F>
void CEventProgram::eachKeptIteration(CObjInfo& oil, KeptType& t, F&& f) {
    f(oil.oilActionLoopCount, t.loopCount);
    f(oil.oilCurrentRoutine, t.way);
    f(oil.oilCurrentOi, t.current);
    f(oil.oilNext, t.next);
    f(oil.oilNextFlag, t.nextFlag);
}

template <typename F>
void CEventProgram::eachKeptExtent(CObjInfo& oil, KeptType& t, F&& f) {
    f(oil.oilExtentSelFirst, t.selFirst);
    f(oil.oilExtentSelLast, t.selLast);
    f(oil.oilExtentFirst, t.first);
    f(oil.oilExtentLast, t.last);
}

template <typename F>
void CEventProgram::eachKeptIteration(CQualToOiList& qoil, KeptQualifier& k, F&& f) {
    f(qoil.qoiActionLoopCount, k.loopCount);
    f(qoil.qoiCurrentRoutine, k.way);
    f(qoil.qoiCurrentOi, k.current);
    f(qoil.qoiNext, k.next);
    f(qoil.qoiActionPos, k.pos);
    f(qoil.qoiNextFlag, k.nextFlag);
    f(qoil.qoiSelectedFlag, k.selectedFlag);
}

void CEventProgram::noteLink(const CObject* ho) {
    // Only the selections the kept events made or walk are given back, and each link once a level:
    // its value when the level began, which is the one a note of this level holds.
    if (ho == nullptr || ho->hoOiList == nullptr || ho->hoOiList->oilLinksKept <= 0) return;
    keepLinkOfKeptType(ho->hoNumber, ho->hoNextSelected);
}

void CEventProgram::growLinkDepths(size_t size) { linkDepths.resize(size, 0); }

void CEventProgram::KeptLinkLog::grow() {
    const size_t more = std::max<size_t>(room * 2, 256);
    auto bigger = std::make_unique_for_overwrite<KeptLink[]>(more);
    std::copy(items.get(), items.get() + count, bigger.get());
    items = std::move(bigger);
    room = more;
}

namespace {

// Calls f(flags) for the flag byte of each action record of an event.
template <typename F>
void eachActionFlags(tagEVG evg, F&& f) {
    if (evg.p == nullptr) return;
    tagEVT act = evg.firstAction();
    for (int n = 0; n < evg.evgNAct(); n++, act = act.next()) f(act);
}

// What of an action record's flags an action pass sets for the next passes: it repeats, it found no
// object.
constexpr uint8_t PASS_FLAGS = ACTFLAGS_REPEAT | ACTFLAGS_NOOBJECT;

}  // namespace

void CEventProgram::keepActionList() {
    KeptList k;
    eachKeptField(k, keepField);
    k.types = keptTypes.size();
    k.links = keptLinks.size();
    k.qualifiers = keptQualifiers.size();
    k.actionFlags = keptActionFlags.size();
    k.level = ++raiseLevels;
    eachActionFlags(rhEventGroup, [&](tagEVT act) { keptActionFlags.push_back(act.evtFlags()); });
    if (rhPtr != nullptr && linkDepths.size() < rhPtr->rhObjectList.size())
        linkDepths.resize(rhPtr->rhObjectList.size(), 0);
    // The types the event under way stamped, each once: those whose stamps are still the current ones.
    auto keepType = [&](CObjInfo* oil) {
        if (oil == nullptr || oil->oilKeptLevel == k.level) return;
        KeptType t;
        t.selected = oil->oilEventCount == rh2EventCount;
        t.iterated = oil->oilActionCount == rh2ActionCount;
        t.extent = oil->oilExtentCount == rh2ActionCount;
        if (!t.selected && !t.iterated && !t.extent) return;
        oil->oilKeptLevel = k.level;
        t.oil = oil;
        // The links are noted as the raised events change them (keepLink): those of a selection the
        // event made, and those an iteration or extent of its action run walks, although its
        // selection's stamp is no longer the current one (a fast loop's turns evaluated events).
        oil->oilLinksKept++;
        if (t.selected) eachKeptSelection(*oil, t, keepField);
        if (t.iterated) eachKeptIteration(*oil, t, keepField);
        if (t.extent) eachKeptExtent(*oil, t, keepField);
        keptTypes.push_back(t);
    };
    if (selectionStamped.stamp == rh2EventCount)
        for (CObjInfo* oil = selectionStamped.head; oil != nullptr; oil = oil->oilStampedNext[0]) keepType(oil);
    if (actionStamped.stamp == rh2ActionCount)
        for (CObjInfo* oil = actionStamped.head; oil != nullptr; oil = oil->oilStampedNext[1]) keepType(oil);
    if (qualifierStamped.stamp == rh2ActionCount) {
        for (CQualToOiList* qoil = qualifierStamped.head; qoil != nullptr; qoil = qoil->qoiStampedNext) {
            if (qoil->qoiActionCount != rh2ActionCount || qoil->qoiKeptLevel == k.level) continue;
            qoil->qoiKeptLevel = k.level;
            KeptQualifier kq;
            kq.qoil = qoil;
            eachKeptIteration(*qoil, kq, keepField);
            keptQualifiers.push_back(kq);
        }
    }
    keptLists.push_back(k);
    linkDepth = static_cast<uint16_t>(keptLists.size());

    // The raised events are evaluated afresh: their conditions take no object from an action pass,
    // and the caller's temporary values stay out of their reach.
    rh2ActionOn = false;
    if (rhPtr != nullptr) rhPtr->rhBaseTempValues = rhPtr->rhCurTempValue;
}

void CEventProgram::restoreActionList() {
    if (keptLists.empty()) return;
    KeptList k = keptLists.back();
    keptLists.pop_back();
    linkDepth = static_cast<uint16_t>(keptLists.size());
    // The links go back as they were, the latest change undone first.
    for (size_t i = keptLinks.size(); i > k.links; i--) {
        const KeptLink& l = keptLinks[i - 1];
        if (CObject* o = objectAt(l.number)) o->hoNextSelected = l.next;
        linkDepths[static_cast<size_t>(l.number)] = l.depth;
    }
    keptLinks.truncate(k.links);
    // The stamps the raised events reached are passed: the kept types and qualifiers take new
    // current stamps back with their state, so no other type holds them and no later evaluation
    // mistakes a stamp of the raised events for its own.
    const int64_t events = ++rh2EventCount, actions = ++rh2ActionCount;
    forgetStamped();
    for (size_t i = k.types; i < keptTypes.size(); i++) {
        KeptType& t = keptTypes[i];
        CObjInfo* oil = t.oil;
        oil->oilLinksKept--;
        if (t.selected) {
            oil->oilEventCount = events;
            eachKeptSelection(*oil, t, giveFieldBack);
            noteStamped(selectionStamped, events, oil, oil->oilStampedNext[0], oil->oilStampedAt[0]);
        }
        if (t.iterated) {
            oil->oilActionCount = actions;
            eachKeptIteration(*oil, t, giveFieldBack);
        }
        if (t.extent) {
            oil->oilExtentCount = actions;
            eachKeptExtent(*oil, t, giveFieldBack);
        }
        if (t.iterated || t.extent) noteStamped(actionStamped, actions, oil, oil->oilStampedNext[1], oil->oilStampedAt[1]);
    }
    for (size_t i = k.qualifiers; i < keptQualifiers.size(); i++) {
        KeptQualifier& kq = keptQualifiers[i];
        if (kq.qoil == nullptr) continue;
        kq.qoil->qoiActionCount = actions;
        eachKeptIteration(*kq.qoil, kq, giveFieldBack);
        noteStamped(qualifierStamped, actions, kq.qoil, kq.qoil->qoiStampedNext, kq.qoil->qoiStampedAt);
    }
    keptTypes.resize(k.types);
    keptQualifiers.resize(k.qualifiers);
    eachKeptField(k, giveFieldBack);
    // The kept event's action records get back what its passes had set in them (a repeat over
    // further objects, an action that found none): a run of the same event among the raised ones
    // set and cleared them for its own passes.
    size_t flag = k.actionFlags;
    eachActionFlags(rhEventGroup, [&](tagEVT act) {
        if (flag >= keptActionFlags.size()) return;
        const uint8_t kept = keptActionFlags[flag++];
        act.setEvtFlags(static_cast<uint8_t>((act.evtFlags() & ~PASS_FLAGS) | (kept & PASS_FLAGS)));
    });
    keptActionFlags.resize(k.actionFlags);
    // The end of a selection that an addition remembered may be one the raised events made.
    addedTail = {};
    // The outermost raise keeps the room of one level's notes (which doubling may have made up to
    // twice as large), so that the same raise at every tick allocates nothing, and gives back what
    // nested levels took beyond it.
    if (keptLists.empty() && keptLinks.capacity() > 2 * std::max(KEPT_LINKS_KEPT_ROOM, linkDepths.size()))
        keptLinks.release();
}

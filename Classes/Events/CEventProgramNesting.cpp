// Events raised from inside an action: the action list under way, and the selection its event
// made, are kept while the raised events run and given back once they end.
#include <cstdint>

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
    if (ho != nullptr) keptLinks.push_back({ho->hoNumber, ho->hoNextSelected});
}

void keepSelectionLink(const CObject* ho) {
    CRun* run = ho != nullptr ? ho->hoAdRunHeader : nullptr;
    if (run != nullptr && run->rhEvtProg != nullptr) run->rhEvtProg->keepLink(ho);
}

void CEventProgram::keepActionList() {
    KeptList k;
    eachKeptField(k, keepField);
    k.eventCount = rh2EventCount;
    k.actionCount = rh2ActionCount;
    k.types = keptTypes.size();
    k.links = keptLinks.size();
    k.qualifiers = keptQualifiers.size();
    if (rhPtr != nullptr) {
        for (size_t i = 0; i < rhPtr->rhOiList.size(); i++) {
            CObjInfo* oil = rhPtr->rhOiList[i].get();
            if (oil == nullptr) continue;
            KeptType t;
            t.selected = oil->oilEventCount == rh2EventCount;
            t.iterated = oil->oilActionCount == rh2ActionCount;
            t.extent = oil->oilExtentCount == rh2ActionCount;
            if (!t.selected && !t.iterated && !t.extent) continue;
            t.index = static_cast<int32_t>(i);
            // The selection's links are noted as the raised events change them (keepLink).
            if (t.selected) eachKeptSelection(*oil, t, keepField);
            if (t.iterated) eachKeptIteration(*oil, t, keepField);
            if (t.extent) eachKeptExtent(*oil, t, keepField);
            keptTypes.push_back(t);
        }
    }
    for (int32_t q = 0; qualToOiList && q < nQualifiers; q++) {
        CQualToOiList& qoil = qualToOiList[static_cast<size_t>(q)];
        if (qoil.qoiActionCount != rh2ActionCount) continue;
        KeptQualifier kq;
        kq.index = q;
        eachKeptIteration(qoil, kq, keepField);
        keptQualifiers.push_back(kq);
    }
    keptLists.push_back(k);

    // The raised events are evaluated afresh: their conditions take no object from an action pass,
    // and the caller's temporary values stay out of their reach.
    rh2ActionOn = false;
    if (rhPtr != nullptr) rhPtr->rhBaseTempValues = rhPtr->rhCurTempValue;
}

void CEventProgram::restoreActionList() {
    if (keptLists.empty()) return;
    KeptList k = keptLists.back();
    keptLists.pop_back();
    // The links go back as they were, the latest change undone first.
    for (size_t i = keptLinks.size(); i > k.links; i--) {
        const KeptLink& l = keptLinks[i - 1];
        if (CObject* o = objectAt(l.number)) o->hoNextSelected = l.next;
    }
    keptLinks.resize(k.links);
    // The stamps the raised events reached stay the current ones, so that a later evaluation never
    // takes a stamp they used. A type or qualifier they left with a current stamp is unstamped; the
    // kept ones take the current stamps back with their state.
    const int32_t events = rh2EventCount, actions = rh2ActionCount;
    if (rhPtr != nullptr) {
        for (const auto& entry : rhPtr->rhOiList) {
            CObjInfo* oil = entry.get();
            if (oil == nullptr) continue;
            if (events != k.eventCount && oil->oilEventCount == events) oil->oilEventCount = ~events;
            if (actions == k.actionCount) continue;
            if (oil->oilActionCount == actions) oil->oilActionCount = ~actions;
            if (oil->oilExtentCount == actions) oil->oilExtentCount = ~actions;
        }
    }
    for (size_t i = k.types; i < keptTypes.size(); i++) {
        KeptType& t = keptTypes[i];
        CObjInfo* oil = oilAt(t.index);
        if (oil == nullptr) continue;
        if (t.selected) {
            oil->oilEventCount = events;
            eachKeptSelection(*oil, t, giveFieldBack);
        }
        if (t.iterated) {
            oil->oilActionCount = actions;
            eachKeptIteration(*oil, t, giveFieldBack);
        }
        if (t.extent) {
            oil->oilExtentCount = actions;
            eachKeptExtent(*oil, t, giveFieldBack);
        }
    }
    for (int32_t q = 0; qualToOiList && q < nQualifiers && actions != k.actionCount; q++) {
        CQualToOiList& qoil = qualToOiList[static_cast<size_t>(q)];
        if (qoil.qoiActionCount == actions) qoil.qoiActionCount = ~actions;
    }
    for (size_t i = k.qualifiers; i < keptQualifiers.size(); i++) {
        KeptQualifier& kq = keptQualifiers[i];
        if (!qualToOiList || kq.index >= nQualifiers) continue;
        CQualToOiList& qoil = qualToOiList[static_cast<size_t>(kq.index)];
        qoil.qoiActionCount = actions;
        eachKeptIteration(qoil, kq, giveFieldBack);
    }
    keptTypes.resize(k.types);
    keptQualifiers.resize(k.qualifiers);
    eachKeptField(k, giveFieldBack);
    // The end of a selection that an addition remembered may be one the raised events made.
    addedTail = {};
}

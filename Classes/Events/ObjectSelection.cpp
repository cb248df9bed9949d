/*
 * Narrows, fills and counts the objects selected per type for the current event. A type's
 * selection is a chain of object numbers that starts at oilListSelected and goes on through
 * hoNextSelected. Work on a type starts by finding its record through a checked cache, and a type
 * number with bit 0x8000 set is a qualifier, spread over the types it lists. Filters walk the old
 * chain while building the new one in the same links, so the order of reads and writes matters.
 */
#include "ObjectSelection.h"

#include "CEventProgram.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "SelectionChain.h"

ObjectSelection::ObjectSelection(CRunApp* app) : rhPtr(app) {
    ready();
    if (run != nullptr) oilToOiMap.reserve(run->rhOiList.size());
}

// Looks up again only the pointers still null, so the object may be built before the run exists.
// The run's event program is preferred to the application's.
bool ObjectSelection::ready() {
    if (run == nullptr && rhPtr != nullptr) run = rhPtr->run.get();
    if (eventProgram == nullptr && run != nullptr) eventProgram = run->rhEvtProg;
    if (eventProgram == nullptr && rhPtr != nullptr) eventProgram = rhPtr->events.get();
    return run != nullptr && eventProgram != nullptr;
}

// Needs ready() to have succeeded, since eventProgram is used unchecked.
template <typename F>
void ObjectSelection::forEachQualifierType(int16_t qualifier, F&& f) {
    CQualToOiList* qoil = eventProgram->qualAt(static_cast<int16_t>(qualifier | 0x8000));
    if (qoil == nullptr || !qoil->qoiList) return;
    // Entries come in pairs with the type first, and -1 ends them. An odd last entry is not read:
    // with nQoi 5, only indexes 0 and 2 are.
    for (int32_t i = 0; i + 1 < qoil->nQoi && qoil->qoiList[i] != -1; i += 2) f(qoil->qoiList[i]);
}

CObjInfo* ObjectSelection::getOILFromOi(int16_t oi) {
    if (!ready()) return nullptr;
    auto& list = run->rhOiList;
    auto hit = oilToOiMap.find(oi);
    if (hit != oilToOiMap.end()) {
        size_t index = static_cast<size_t>(hit->second);
        // The list may have changed since the index was stored, so a hit counts only if the record
        // there still has this number.
        if (index < list.size() && list[index] && list[index]->oilOi == oi) return list[index].get();
        oilToOiMap.erase(hit);
    }
    for (size_t i = 0; i < list.size(); i++) {
        if (list[i] && list[i]->oilOi == oi) {
            oilToOiMap[oi] = static_cast<int32_t>(i);
            return list[i].get();
        }
    }
    return nullptr;
}

void ObjectSelection::selectAll(int16_t oi) {
    CObjInfo* oil = getOILFromOi(oi);
    if (oil == nullptr) return;
    eventProgram->stampSelection(oil);
    oil->oilNumOfSelected = oil->oilNObjects;
    oil->oilListSelected = oil->oilObject < 0 ? CObject::NO_OBJECT : oil->oilObject;
    const bool keeping = eventProgram->keepsLinksOf(oil);
    for (CObject* ho = eventProgram->objectAt(oil->oilObject); ho != nullptr; ho = eventProgram->objectAt(ho->hoNumNext)) {
        // The old link must be handed over before the next line overwrites it.
        if (keeping) eventProgram->keepLinkOfKeptType(ho->hoNumber, ho->hoNextSelected);
        ho->hoNextSelected = ho->hoNumNext < 0 ? CObject::NO_OBJECT : ho->hoNumNext;
    }
}

void ObjectSelection::selectNone(int16_t oi) {
    if (CObjInfo* oil = getOILFromOi(oi)) SelectionChain(*eventProgram, oil);
}

void ObjectSelection::selectOneObject(CObject* object) {
    if (object == nullptr || object->hoOiList == nullptr || !ready()) return;
    SelectionChain(*eventProgram, object->hoOiList).add(object);
}

void ObjectSelection::selectObjects(int16_t oi, CObject* const* objects, int32_t count) {
    CObjInfo* oil = getOILFromOi(oi);
    // Returning here leaves the former selection untouched, whereas a list whose entries are all
    // refused below leaves the type with nothing selected.
    if (oil == nullptr || objects == nullptr || count < 1) return;
    // An object given twice, or one of another type, would tie the chain into a loop or into
    // another type's objects: each object of the type joins once.
    SelectionChain chain(*eventProgram, oil);
    seen.assign(run->rhObjectList.size(), 0);
    for (int32_t i = 0; i < count; i++) {
        CObject* ho = objects[i];
        if (ho == nullptr || ho->hoOiList != oil || ho->hoNumber < 0) continue;
        size_t number = static_cast<size_t>(ho->hoNumber);
        if (number >= seen.size() || seen[number] != 0) continue;
        seen[number] = 1;
        chain.add(ho);
    }
}

// With negate, the objects failing the filter stay selected and the answer is true only when none
// stays. If one of two objects passes, the answer is true without negate and false with it.
bool ObjectSelection::filterObjects(void* context, int16_t oi, bool negate, FilterFunction filter) {
    bool kept = (oi & 0x8000) != 0 ? filterQualifierObjects(context, static_cast<int16_t>(oi & 0x7FFF), negate, filter)
                                   : filterNonQualifierObjects(context, oi, negate, filter);
    return negate != kept;
}

bool ObjectSelection::filterNonQualifierObjects(void* context, int16_t oi, bool negate, FilterFunction filter) {
    CObjInfo* oil = getOILFromOi(oi);
    if (oil == nullptr || filter == nullptr) return false;
    // A type not yet selected in this event starts from all its objects; otherwise the earlier
    // selection is narrowed further.
    if (oil->oilEventCount != eventProgram->rh2EventCount) selectAll(oi);
    if (oil->oilNumOfSelected <= 0) return false;
    // Read before the chain is started, which empties the selection.
    CObject* ho = eventProgram->objectAt(oil->oilListSelected);
    SelectionChain chain(*eventProgram, oil);
    while (ho != nullptr) {
        // Read before add, which may relink this object.
        CObject* next = eventProgram->objectAt(ho->hoNextSelected);
        if (filter(context, ho) != negate) chain.add(ho);
        ho = next;
    }
    return oil->oilNumOfSelected > 0;
}

bool ObjectSelection::filterQualifierObjects(void* context, int16_t qualifier, bool negate, FilterFunction filter) {
    if (!ready()) return false;
    bool any = false;
    forEachQualifierType(qualifier, [&](int16_t oi) {
        // The filter runs for each type even once any is true, because every type's selection has
        // to be narrowed.
        if (filterNonQualifierObjects(context, oi, negate, filter)) any = true;
    });
    return any;
}

int32_t ObjectSelection::getNumberOfSelected(int16_t oi) {
    if (!ready()) return 0;
    if ((oi & 0x8000) == 0) {
        CObjInfo* oil = getOILFromOi(oi);
        return oil != nullptr ? oil->oilNumOfSelected : 0;
    }
    int32_t n = 0;
    forEachQualifierType(static_cast<int16_t>(oi & 0x7FFF), [&](int16_t type) {
        if (CObjInfo* oil = getOILFromOi(type)) n += oil->oilNumOfSelected;
    });
    return n;
}

bool ObjectSelection::objectIsOfType(const CObject* object, int16_t oi) {
    if (object == nullptr) return false;
    // A plain type is compared directly and needs no run; only a qualifier does.
    if ((oi & 0x8000) == 0) return object->hoOi == oi;
    if (!ready()) return false;
    bool found = false;
    forEachQualifierType(static_cast<int16_t>(oi & 0x7FFF), [&](int16_t type) { found = found || object->hoOi == type; });
    return found;
}

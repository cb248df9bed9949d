// The object an expression token of an object type reads (CEventProgram::get_ExpressionObjects),
// with the case of a type outside an action inlined for the routines that run once per token: the
// type's first selected object of this evaluation when it has one, else its first object. During an
// action, and for a qualifier or an empty field, the program's own lookup answers. Beside it, the
// object of a number of the run's table, for the routines that look one up at every object or pair.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CEventProgram.h"
#include "CObjInfo.h"
#include "CRun.h"

namespace eventselection {

// The object at a number of the run's table, null outside it (CEventProgram::objectAt).
[[gnu::always_inline]] inline CObject* objectIn(const CRun* rh, int32_t number) {
    if (rh == nullptr || number < 0 || static_cast<size_t>(number) >= rh->rhObjectList.size()) return nullptr;
    return rh->rhObjectList[static_cast<size_t>(number)];
}

// The object of a type (oiList 0 or more) outside an action; null when there is none.
inline CObject* typeExpressionObject(const CEventProgram& prog, int16_t oiList) {
    const CRun* rh = prog.rhPtr;
    if (rh == nullptr || oiList < 0 || static_cast<size_t>(oiList) >= rh->rhOiList.size()) return nullptr;
    const CObjInfo* oil = rh->rhOiList[static_cast<size_t>(oiList)].get();
    if (oil == nullptr) return nullptr;
    auto at = [rh](int32_t number) { return objectIn(rh, number); };
    if (oil->oilEventCount == prog.rh2EventCount && oil->oilListSelected >= 0)
        if (CObject* ho = at(oil->oilListSelected)) return ho;
    return at(oil->oilObject);
}

// CEventProgram::get_ExpressionObjects, its common case inlined.
inline CObject* expressionObject(CEventProgram& prog, int16_t oiList) {
    if (!prog.rh2ActionOn && oiList >= 0) return typeExpressionObject(prog, oiList);
    return prog.get_ExpressionObjects(oiList);
}

}  // namespace eventselection

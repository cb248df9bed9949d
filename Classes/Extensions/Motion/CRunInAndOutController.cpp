#include "CRunInAndOutController.h"

#include "CActExtension.h"
#include "CExtension.h"
#include "CRun.h"
#include "DumpSink.h"

void CRunInAndOutController::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case 0: currentObject.choose(act->getParamObject(rh, 0)); break;
        // The object in the slot the value names, whichever it is now.
        case 1: currentObject.choose(rh->getObjectFromFixed(act->getParamExpression(rh, 0))); break;
        case 2: case 3: case 4: case 5: {
            // Position in, position out, move in, move out.
            CObject* o = getCurrentObject(&MODULE);
            if (o != nullptr && ho != nullptr) ho->callMovement(o, num - 2, 0.0);
            break;
        }
        default: break;
    }
}

void CRunInAndOutController::dumpFields(DumpSink& sink) {
    sink.boolean("hasCurrent", currentObject.isSet());
    sink.integer("current", currentObject.isSet() ? currentObject.fixed() : 0);
}

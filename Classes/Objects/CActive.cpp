/*
 * Runs the sprite part first, so changes it flags are passed on in the same tick.
 */
#include "CActive.h"

void CActive::handle() {
    if (ros) ros->handle();
    if (roc && roc->rcChanged != 0) {
        roc->rcChanged = 0;
        modif();
    }
}

void CActive::modif() {
    if (ros) ros->modifRoutine();
}

/*
 * Turns a position record into a point, layer and direction in CPositionInfo by one of two paths.
 * A record without a parent supplies its own values; otherwise the event program supplies the
 * parent and the record adds an offset to it. The fields are filled along the way, so a false
 * answer can leave some of them set.
 */
#include "PositionParam.h"

#include "CEventProgram.h"
#include "CImageBank.h"
#include "CMove.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"

namespace {

// Coordinates wrap in 32 bits, as the record's offsets are added to any position.
int32_t offsetBy(int32_t v, int32_t delta) {
    // The sum is made unsigned because signed overflow is undefined in C++: 2147483647 plus 1
    // becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(delta));
}

int32_t directionOf(CRun* rh, tagPPA position) {
    if ((position.posFlags() & POSFLAG_NODIR) != 0) return -1;
    return rh->get_Direction(static_cast<uint32_t>(position.posDir()));
}

// The offset from the hot spot to the action point of the parent's image as shown.
void addActionPoint(CRun* rh, const CObject* parent, CPositionInfo& info) {
    // Without animations, an image or an image bank the point stays at the hot spot.
    if ((parent->hoOEFlags & CObject::OEFLAG_ANIMATIONS) == 0 || !parent->roc || parent->roc->rcImage < 0) return;
    CImageBank* bank = rh->rhApp != nullptr ? rh->rhApp->imageBank.get() : nullptr;
    if (bank == nullptr) return;
    const CRCom& rc = *parent->roc;
    ImageInfo image = bank->getImageInfoEx(rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY);
    // A hot spot at 10 and an action point at 25 move x by 15.
    info.x = offsetBy(info.x, image.xAP - image.xSpot);
    info.y = offsetBy(info.y, image.yAP - image.ySpot);
}

}  // namespace

bool resolvePositionParam(CRun* rh, tagPPA position, int32_t request, CPositionInfo& info) {
    info.layer = -1;
    if (position.posOINUMParent() == -1) {
        // Here PPA_DIRINFRAME alone is enough, while the parent path below asks for the PPA_GETDIR
        // bit.
        if (request != 0) info.dir = directionOf(rh, position);
        info.x = position.posX();
        info.y = position.posY();
        // Held inside the frame's layers; a damaged record's negative layer is the first.
        int32_t count = rh->rhFrame != nullptr ? static_cast<int32_t>(rh->rhFrame->layers.size()) : 0;
        int32_t layer = position.posLayer();
        if (layer > count - 1) layer = count - 1;
        // Of 3 layers, 7 became 2 above and -4 becomes 0 here; without layers the -1 must stay,
        // hence the count test.
        if (layer < 0 && count > 0) layer = 0;
        info.layer = layer;
        info.bRepeat = false;
    } else {
        CEventProgram* prog = rh->rhEvtProg;
        if (prog == nullptr) return false;
        prog->rh2EnablePick = false;
        CObject* parent = prog->get_CurrentObjects(position.posOiList());
        info.bRepeat = prog->repeatFlag;
        if (parent == nullptr) return false;
        info.x = parent->hoX;
        info.y = parent->hoY;
        info.layer = parent->hoLayer;
        if ((position.posFlags() & POSFLAG_ACTIONPOINT) != 0) addActionPoint(rh, parent, info);
        int32_t parentDir = parent->roc ? parent->roc->rcDir : 0;
        if ((position.posFlags() & POSFLAG_SLOPE) != 0) {
            // The mask keeps the sum within 32 directions, also for a negative angle: 30 plus 5
            // gives 3, and 0 minus 2 gives 30.
            int32_t d = static_cast<int32_t>((static_cast<uint32_t>(parentDir) + static_cast<uint32_t>(position.posAngle())) & 31u);
            info.x = offsetBy(info.x, CMove::getDeltaX(position.posSlope(), d));
            info.y = offsetBy(info.y, CMove::getDeltaY(position.posSlope(), d));
        } else {
            info.x = offsetBy(info.x, position.posX());
            info.y = offsetBy(info.y, position.posY());
        }
        // No direction wins over the parent's, which wins over the record's mask.
        uint16_t dirFlags = position.posFlags() & (POSFLAG_NODIR | POSFLAG_PARENTDIR);
        // With both flags set dirFlags is 12, so directionOf runs and gives -1.
        if ((request & PPA_GETDIR) != 0) info.dir = dirFlags == POSFLAG_PARENTDIR ? parentDir : directionOf(rh, position);
    }
    if ((request & PPA_TESTKILL) == 0) return true;
    return info.x >= rh->rh3XMinimumKill && info.x <= rh->rh3XMaximumKill && info.y >= rh->rh3YMinimumKill &&
           info.y <= rh->rh3YMaximumKill;
}

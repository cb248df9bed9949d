/*
 * Drives an object along a list of straight steps. enterStep() sets up a step from the object's
 * current position and mtBranche() loads its speed and pause; move() then splits the tick into
 * advances of at most eight pixels and hands them to mtMove(), which places the object and, at a
 * step's end, picks the next step and raises events. A node carries the name of the step that
 * starts there, so travelling forwards over step i ends at node i + 1 and backwards at node i.
 * MT_Speed is 0 while waiting, with the speed to resume kept in rmStopSpeed.
 */
#include "CMovePath.h"

#include <algorithm>
#include <cmath>

#include "CEventProgram.h"
#include "CMoveDef.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CValue.h"
#include "StringUtilities.h"

namespace {

constexpr int32_t FRAMEFLAG_TIMEDMOVEMENTS = 0x8000;
// Marks a stored speed in rmStopSpeed, so that even a speed of 0 reads as parked; the low 15 bits
// hold the speed.
constexpr int32_t PARKED = 0x8000;
// 8 x 65536, eight pixels in 16.16.
constexpr int32_t EIGHT_PIXELS = 524288;

int32_t sum(int64_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a + b)); }

// Saturates instead of wrapping: 40000 becomes 32767.
int16_t toShort(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

int32_t CMovePath::stepCount() const {
    if (MT_Movement == nullptr) return 0;
    // The smaller of the declared count and the steps really held, with a negative count taken as
    // 0, so an index below it is valid in the vector.
    int64_t n = std::min<int64_t>(std::max<int16_t>(MT_Movement->mtNumber, 0), static_cast<int64_t>(MT_Movement->steps.size()));
    return static_cast<int32_t>(n);
}

const CPathStep* CMovePath::step(int32_t i) const {
    if (i < 0 || i >= stepCount()) return nullptr;
    return MT_Movement->steps[static_cast<size_t>(i)].get();
}

const std::u16string* CMovePath::nodeName(int32_t i) const {
    const CPathStep* s = step(i);
    // Null means either no such step or a step without a name; the string still belongs to the
    // definition.
    return s != nullptr ? s->mdName.get() : nullptr;
}

bool CMovePath::isGotoNode(const std::u16string* name) const {
    // Without a pending target this is false for any name, and the object runs through its nodes.
    return MT_GotoNode && name != nullptr && equalsCaseInsensitive(*name, *MT_GotoNode);
}

int32_t CMovePath::findNode(const std::u16string& name) const {
    for (int32_t k = 0; k < stepCount(); k++) {
        // If a name occurs twice, the first step bearing it is found.
        const std::u16string* n = nodeName(k);
        if (n != nullptr && equalsCaseInsensitive(*n, name)) return k;
    }
    return -1;
}

void CMovePath::initMovement(CObject* ho, const CMoveDef* def) {
    hoPtr = ho;
    if (ho == nullptr || !ho->roc) return;
    CRCom& rc = *ho->roc;
    // A definition of another kind gives null, which stepCount() treats as an empty path.
    MT_Movement = dynamic_cast<const CMoveDefPath*>(def);
    MT_XStart = ho->hoX;
    MT_YStart = ho->hoY;
    MT_Direction = 0;
    MT_Pause = 0;
    ho->hoMark1 = 0;
    rc.rcMinSpeed = MT_Movement != nullptr ? MT_Movement->mtMinSpeed : 0;
    rc.rcMaxSpeed = MT_Movement != nullptr ? MT_Movement->mtMaxSpeed : 0;
    MT_Calculs = 0;
    freeMTNode();
    mtGoAvant(0);
    moveAtStart(def);
    // Copied after moveAtStart(), so rcSpeed agrees with whatever MT_Speed holds by then.
    rc.rcSpeed = MT_Speed;
    rc.rcChanged = 1;
    if (stepCount() == 0) stop();
}

void CMovePath::enterStep(int32_t i, bool backwards) {
    const CPathStep* s = step(i);
    if (s == nullptr) {
        stop();
        return;
    }
    CObject& ho = *hoPtr;
    const int32_t sense = backwards ? -1 : 1;
    MT_Direction = backwards ? 1 : 0;
    MT_MoveNumber = i;
    // The step starts where the object stands: nothing of it is covered yet.
    MT_Calculs = 0;
    // Forwards the pause is the step's own; backwards the caller has set it.
    if (!backwards) MT_Pause = s->mdPause;
    MT_Cosinus = sense * s->mdCosinus;
    MT_Sinus = sense * s->mdSinus;
    MT_XOrigin = ho.hoX;
    MT_YOrigin = ho.hoY;
    // The end point comes from the definition's own offsets rather than the sine and cosine.
    // Backwards they are subtracted: from x 250 with mdDx 100 the target is 150, and direction 4
    // becomes 20.
    MT_XDest = sum(ho.hoX, int64_t{sense} * s->mdDx);
    MT_YDest = sum(ho.hoY, int64_t{sense} * s->mdDy);
    if (ho.roc) ho.roc->rcDir = (s->mdDir + (backwards ? 16 : 0)) & 31;
    mtBranche();
}

void CMovePath::mtBranche() {
    const CPathStep* s = step(MT_MoveNumber);
    if (s == nullptr) return;
    MT_Longueur = s->mdLength;
    int32_t speed = s->mdSpeed;
    if (MT_Pause != 0) {
        // Turns the definition's units into milliseconds, 50 becoming 1000, and parks the step's
        // speed until move() has counted them down: 40 is stored as 32808.
        MT_Pause = static_cast<int32_t>(std::clamp<int64_t>(int64_t{MT_Pause} * 20, INT32_MIN, INT32_MAX));
        rmStopSpeed = speed + PARKED;
    }
    // A nonzero rmStopSpeed, from this pause or an earlier stop(), keeps the object still when it
    // enters a step.
    int32_t now = rmStopSpeed != 0 ? 0 : speed;
    if (now != MT_Speed || now != 0) {
        MT_Speed = now;
        setMoveFlag();
        // Tells the loop in move() that a new step was entered, so the rest of the tick can be
        // spent on it.
        MT_FlagBranch = 1;
    }
    if (hoPtr->roc) hoPtr->roc->rcSpeed = MT_Speed;
}

void CMovePath::move() {
    if (hoPtr == nullptr || !hoPtr->roc || run() == nullptr) return;
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    CRun& r = *run();
    ho.hoMark1 = 0;
    rc.rcAnim = 1;
    animateOrRecord(ho);
    if (MT_Speed == 0) {
        if (MT_Pause == 0) {
            rc.rcSpeed = 0;
            r.newHandle_Collisions(&ho);
            return;
        }
        // With 1000 left and a delta of 20, 980 remains; once less than 1 is left, the object sets
        // off within this same tick.
        double left = std::trunc(static_cast<double>(MT_Pause) - r.rhTimerDelta);
        if (left >= 1) {
            MT_Pause = doubleToIntSaturated(left);
            rc.rcSpeed = 0;
            r.newHandle_Collisions(&ho);
            return;
        }
        MT_Pause = 0;
        MT_Speed = rmStopSpeed & 0x7FFF;
        rmStopSpeed = 0;
        rc.rcSpeed = MT_Speed;
    }
    // A tick is 256 parts; with timed movements a coefficient of 1.5 makes it 384.
    int64_t whole = 256;
    if (r.rhFrame != nullptr && (r.rhFrame->leFlags & FRAMEFLAG_TIMEDMOVEMENTS) != 0)
        whole = doubleToIntSaturated(std::trunc(r.rh4MvtTimerCoef * 256.0));
    // The parts of a tick are 16-bit: a coefficient beyond them moves as far as they hold.
    r.rhMT_VBLCount = toShort(std::max<int64_t>(whole, 0));
    emptySteps = 0;
    const int32_t steps = std::max(stepCount(), 1);
    for (;;) {
        r.rhMT_VBLStep = r.rhMT_VBLCount;
        // Parts x speed x 32 is a 16.16 distance: 256 parts at speed 50 give 409600, or 6.25
        // pixels.
        int64_t d = int64_t{r.rhMT_VBLStep} * MT_Speed * 32;
        if (d > EIGHT_PIXELS && MT_Speed > 0) {
            d = EIGHT_PIXELS;
            // Longer moves are cut so that collisions are handled at least every eight pixels. At
            // speed 100 a pass uses 16384 / 100 = 163 parts and leaves 93 of 256.
            r.rhMT_VBLStep = toShort(16384 / MT_Speed);
        }
        r.rhMT_MoveStep = static_cast<int32_t>(d);
        // Cleared before the call so that it reports only steps entered during it; a true result
        // then ends the tick only if no step was entered.
        MT_FlagBranch = 0;
        if (mtMove(static_cast<int32_t>(d)) && MT_FlagBranch == 0) return;
        // Steps without length use up no time, so a looping path made only of them would otherwise
        // never leave this loop.
        if (emptySteps >= steps) return;
        if (r.rhMT_VBLCount == r.rhMT_VBLStep) return;
        if (r.rhMT_VBLCount > r.rhMT_VBLStep) {
            r.rhMT_VBLCount = toShort(int64_t{r.rhMT_VBLCount} - r.rhMT_VBLStep);
            continue;
        }
        mtMove(static_cast<int32_t>(std::max<int64_t>(int64_t{r.rhMT_VBLCount} * MT_Speed * 32, 0)));
        return;
    }
}

bool CMovePath::mtMove(int32_t d) {
    CObject& ho = *hoPtr;
    CRun* r = run();
    CRMvt* s = slot();
    if (r == nullptr || s == nullptr || !ho.roc) return true;
    // A step of negative length is one of no length.
    const int64_t length = std::max(MT_Longueur, 0);
    int64_t a = int64_t{MT_Calculs} + std::max(d, 0);
    int64_t covered = a >> 16;
    if (covered < length) {
        emptySteps = 0;
        MT_Calculs = static_cast<int32_t>(a);
        // Computed from the origin each time, so rounding does not build up: 10 pixels covered
        // with a cosine of 11585 give an offset of 7.
        ho.hoX = sum(MT_XOrigin, covered * MT_Cosinus / 16384);
        ho.hoY = sum(MT_YOrigin, covered * MT_Sinus / 16384);
        ho.roc->rcChanged = 1;
        r->newHandle_Collisions(&ho);
        return s->rmMoveFlag;
    }
    if (length == 0) {
        emptySteps++;
    } else {
        emptySteps = 0;
    }
    // The distance beyond the end is turned back into tick parts for the next step: one pixel over
    // at speed 50 is 65536 / 50 = 1310, shifted down to 40 parts.
    int64_t leftover = a - length * 65536;
    if (MT_Speed != 0) {
        leftover /= MT_Speed;
        r->rhMT_VBLCount = toShort(int64_t{r->rhMT_VBLCount} + (leftover >> 5));
    }
    // Lands exactly on the node, whatever the rounded positions before it were.
    ho.hoX = MT_XDest;
    ho.hoY = MT_YDest;
    ho.roc->rcChanged = 1;
    r->newHandle_Collisions(&ho);
    // If handling the collision acted on the movement, the node is not processed and that change
    // stands.
    if (s->rmMoveFlag) return true;

    // Stamps the node with the current loop count, which mtMessages() compares to decide whether
    // to raise the node events.
    ho.hoMark1 = r->rhLoopCount;
    ho.hoMT_NodeName.reset();
    const int32_t i = MT_MoveNumber;
    MT_Calculs = 0;
    auto nameNode = [&ho](const std::u16string* name) {
        if (name != nullptr)
            ho.hoMT_NodeName = std::make_unique<std::u16string>(*name);
        else
            ho.hoMT_NodeName.reset();
    };
    if (MT_Direction != 0) {
        if (isGotoNode(nodeName(i))) {
            mtMessages();
            return mtTheEnd();
        }
        nameNode(nodeName(i));
        const CPathStep* here = step(i);
        // Set before mtGoArriere(), because enterStep() loads a pause only when going forwards.
        MT_Pause = here != nullptr ? here->mdPause : 0;
        // Node 0 is the end of a backward run: a looping path sets off forwards again, another one
        // ends here.
        if (i <= 0) {
            mtReposAtEnd();
            if (MT_Movement != nullptr && MT_Movement->mtLoop != 0)
                mtGoAvant(0);
            else
                mtTheEnd();
        } else {
            mtGoArriere(i - 1);
        }
        mtMessages();
        return s->rmMoveFlag;
    }
    if (i + 1 < stepCount()) {
        nameNode(nodeName(i + 1));
        if (isGotoNode(nodeName(i + 1))) {
            MT_MoveNumber = i + 1;
            mtMessages();
            return mtTheEnd();
        }
        mtGoAvant(i + 1);
        mtMessages();
    } else {
        ho.hoMark2 = r->rhLoopCount;
        // One past the last step, so that a reverse() after the end goes back into step i.
        MT_MoveNumber = i + 1;
        // Running back takes precedence over looping, which is then decided on arrival at node 0.
        if (MT_Movement != nullptr && MT_Movement->mtReverse != 0) {
            MT_Direction = 1;
            nameNode(nodeName(i));
            mtGoArriere(i);
        } else {
            // Has to precede mtGoAvant(0), since the first step starts from wherever the object
            // stands.
            mtReposAtEnd();
            if (MT_Movement != nullptr && MT_Movement->mtLoop != 0)
                mtGoAvant(0);
            else
                mtTheEnd();
        }
        mtMessages();
    }
    return s->rmMoveFlag;
}

void CMovePath::raise(int32_t number) {
    CRun* r = run();
    if (r == nullptr) return;
    // Condition number in the high 16 bits, object type in the low ones: -21 with type 2 gives
    // 0xFFEB0002.
    auto code = static_cast<int32_t>((static_cast<uint32_t>(number) << 16) | static_cast<uint16_t>(hoPtr->hoType));
    r->raiseObjectEvent(hoPtr, code, 0, -1);
}

void CMovePath::mtMessages() {
    const CRun* r = run();
    if (r == nullptr) return;
    if (hoPtr->hoMark1 == r->rhLoopCount) {
        raise(CND_NODE);
        raise(CND_NAMEDNODE);
    }
    if (hoPtr->hoMark2 == r->rhLoopCount) raise(CND_ENDOFPATH);
}

bool CMovePath::mtTheEnd() {
    MT_Speed = 0;
    // With the parked bit gone, start() has no effect on a finished path.
    rmStopSpeed = 0;
    setMoveFlag();
    return true;
}

void CMovePath::mtReposAtEnd() {
    if (MT_Movement == nullptr || MT_Movement->mtRepos == 0) return;
    hoPtr->hoX = MT_XStart;
    hoPtr->hoY = MT_YStart;
    if (hoPtr->roc) hoPtr->roc->rcChanged = 1;
}

void CMovePath::markNode(int32_t node) {
    const CRun* r = run();
    hoPtr->hoMark1 = r != nullptr ? r->rhLoopCount : 0;
    const std::u16string* name = nodeName(node);
    hoPtr->hoMT_NodeName = name != nullptr ? std::make_unique<std::u16string>(*name) : nullptr;
    // Cleared so that a jump to a node does not repeat an end-of-path event stamped in the same
    // loop.
    hoPtr->hoMark2 = 0;
    mtMessages();
}

void CMovePath::mtGotoNode(const std::u16string& name) {
    if (hoPtr == nullptr) return;
    int32_t k = findNode(name);
    // An unknown name, or the node the object already stands on, leaves any earlier target in
    // place.
    if (k < 0 || (k == MT_MoveNumber && MT_Calculs == 0)) return;
    MT_GotoNode = std::make_unique<std::u16string>(name);
    const int32_t m = MT_MoveNumber;
    const bool parked = (rmStopSpeed & PARKED) != 0;
    const bool backwards = MT_Direction != 0;
    // On step 3, node 4 and beyond lie ahead when going forwards, node 3 and below when going
    // backwards.
    const bool ahead = backwards ? k <= m : k > m;
    if (ahead) {
        // Already heading there: the stored name is enough, and mtMove() ends the run at that
        // node.
        if (MT_Speed != 0) return;
        if (parked) {
            start();
        } else if (!backwards) {
            mtGoAvant(m);
        } else if (m > 0) {
            mtGoArriere(m - 1);
        }
        return;
    }
    if (MT_Speed != 0) {
        reverse();
    } else if (parked) {
        // start() comes first because reverse() ignores a parked movement.
        start();
        reverse();
    } else if (!backwards) {
        if (m > 0) mtGoArriere(m - 1);
    } else {
        mtGoAvant(m);
    }
}

void CMovePath::mtBranchNode(const std::u16string& name) {
    if (hoPtr == nullptr) return;
    int32_t k = findNode(name);
    if (k < 0) return;
    // The object is not moved to the node; it runs the chosen step from where it stands.
    // Backwards, the step leaving node k is k - 1, so node 0 offers none.
    if (MT_Direction == 0) {
        mtGoAvant(k);
        markNode(k);
    } else if (k > 0) {
        mtGoArriere(k - 1);
        markNode(k);
    }
    setMoveFlag();
}

void CMovePath::reverse() {
    if (rmStopSpeed != 0 || hoPtr == nullptr) return;
    setMoveFlag();
    MT_Direction = MT_Direction != 0 ? 0 : 1;
    // At a node there is no partial step to turn round, so the neighbouring step is entered;
    // before step 0 there is none and the direction returns to forwards.
    if (MT_Calculs == 0) {
        if (MT_Direction != 0) {
            if (MT_MoveNumber == 0)
                MT_Direction = 0;
            else
                mtGoArriere(MT_MoveNumber - 1);
        } else {
            mtGoAvant(MT_MoveNumber);
        }
        return;
    }
    MT_Cosinus = -MT_Cosinus;
    MT_Sinus = -MT_Sinus;
    std::swap(MT_XOrigin, MT_XDest);
    std::swap(MT_YOrigin, MT_YDest);
    if (hoPtr->roc) hoPtr->roc->rcDir = (hoPtr->roc->rcDir + 16) & 31;
    int64_t covered = MT_Calculs >> 16;
    // Turning mid-step swaps the ends, so the covered part becomes the rest: 30 of 100 pixels turn
    // into 70. The limit keeps the value within the 16 whole bits of MT_Calculs.
    int64_t rest = std::clamp<int64_t>(int64_t{MT_Longueur} - covered, 0, INT16_MAX);
    MT_Calculs = static_cast<int32_t>((static_cast<uint32_t>(rest) << 16) | (static_cast<uint32_t>(MT_Calculs) & 0xFFFFu));
}

void CMovePath::stop() {
    // A second stop() must not replace the kept speed with the 0 now in MT_Speed.
    if (rmStopSpeed == 0) rmStopSpeed = MT_Speed + PARKED;
    MT_Speed = 0;
    setMoveFlag();
}

void CMovePath::start() {
    if ((rmStopSpeed & PARKED) == 0) return;
    MT_Speed = rmStopSpeed & 0x7FFF;
    // Starting also cuts short a pause still being counted.
    MT_Pause = 0;
    rmStopSpeed = 0;
    setMoveFlag();
}

void CMovePath::setSpeed(int32_t speed) {
    // Holds for the current step only, as mtBranche() loads the next step's own speed.
    MT_Speed = std::clamp(speed, 0, 250);
    if (hoPtr != nullptr && hoPtr->roc) hoPtr->roc->rcSpeed = MT_Speed;
    setMoveFlag();
}

void CMovePath::shiftX(int32_t dx) {
    // Origin, end and start position shift together, so moving the object from 100 to 130 moves
    // the rest of the step and the return point by 30 too.
    MT_XOrigin = sum(MT_XOrigin, dx);
    MT_XDest = sum(MT_XDest, dx);
    MT_XStart = sum(MT_XStart, dx);
}

void CMovePath::shiftY(int32_t dy) {
    MT_YOrigin = sum(MT_YOrigin, dy);
    MT_YDest = sum(MT_YDest, dy);
    MT_YStart = sum(MT_YStart, dy);
}

void CMovePath::setXPosition(int32_t x) {
    if (hoPtr == nullptr) return;
    // The shift needs the old hoX, so it comes before the assignment; otherwise the next mtMove()
    // would pull the object back to its former line.
    shiftX(static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(hoPtr->hoX)));
    hoPtr->hoX = x;
    setMoveFlag();
    if (hoPtr->roc) hoPtr->roc->rcChanged = hoPtr->roc->rcCheckCollides = 1;
}

void CMovePath::setYPosition(int32_t y) {
    if (hoPtr == nullptr) return;
    shiftY(static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(hoPtr->hoY)));
    hoPtr->hoY = y;
    setMoveFlag();
    if (hoPtr->roc) hoPtr->roc->rcChanged = hoPtr->roc->rcCheckCollides = 1;
}

/*
 * Moves an object in sub-steps and finds it a free place when it hits something. newMake_Move
 * advances the position and runs the collision pass after each sub-step; an event handled in that
 * pass may come back through mv_Approach or mb_Approach, which read the condition being handled
 * and shift the object. The approaches rest on tst_SpritePosition, which answers whether a place
 * is free. Two shared marks tie this together: the slot's move flag, which cuts the running move,
 * and the collision count, by which a movement knows its own collision.
 */
#include "CMove.h"

#include <algorithm>
#include <cmath>

#include "CEventProgram.h"
#include "CMoveDef.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CValue.h"

const std::array<int32_t, 32> CMove::Cosinus32 = {256,  251,  236,  212,  181,  142,  97,   49,   0,    -49,  -97,
                                                  -142, -181, -212, -236, -251, -256, -251, -236, -212, -181, -142,
                                                  -97,  -49,  0,    49,   97,   142,  181,  212,  236,  251};
// Negated because y grows downwards: direction 8 holds -256, so a move that way lowers hoY.
const std::array<int32_t, 32> CMove::Sinus32 = {0,   -49, -97, -142, -181, -212, -236, -251, -256, -251, -236,
                                                -212, -181, -142, -97, -49, 0,   49,   97,   142,  181,  212,
                                                236, 251, 256, 251, 236, 212, 181, 142, 97,  49};

// Indexed by an acceleration from 0 to 100. The last entry, 25600, is 100 x 256, so the shift
// getAccelerator uses above 100 carries on from it: 101 gives 25856.
const std::array<int16_t, 101> CMove::accelerators = {
    2,     3,     4,     6,     8,     10,    12,    16,    20,    24,    48,    56,    64,   72,   80,
    88,    96,    104,   112,   120,   144,   160,   176,   192,   208,   224,   240,   256,  272,  288,
    320,   336,   352,   368,   384,   400,   416,   432,   448,   480,   512,   544,   560,  592,  624,
    640,   672,   688,   720,   736,   768,   784,   816,   848,   864,   896,   928,   944,  976,  992,
    1024,  1120,  1216,  1312,  1440,  1536,  1632,  1728,  1824,  1952,  2048,  2240,  2432, 2688, 2880,
    3072,  3264,  3456,  3712,  3904,  4096,  6544,  4914,  5216,  5732,  6144,  6553,  6962, 7366, 7780,
    8192,  9836,  11672, 13316, 14960, 16604, 18248, 19892, 21504, 25600, 25600};

const std::array<int8_t, 16> CMove::Joy2Dir = {-1, 8, 24, -1, 16, 12, 20, 16, 0, 4, 28, 0, -1, 8, 24, -1};

// The thresholds fall and lie halfway between two directions: 2599 is 256 / tan(5.625 degrees). A
// true diagonal has the ratio 256, under 312 but over 210, which is direction 28.
const std::array<int32_t, 18> CMove::CosSurSin32 = {2599, 0,  844, 31, 479, 30, 312, 29, 210,
                                                    28,   137, 27, 78,  26, 25,  25, 0,   24};

// Each group first tries both sides across the direction, at 2, 4 and 8 pixels, and only then 4
// and 8 pixels straight back. For directions 0 to 3, to the right, that is up and down first, then
// left.
const std::array<std::array<int16_t, 18>, 8> CMove::approachOffsets = {{
    {0, -2, 0, 2, 0, -4, 0, 4, 0, -8, 0, 8, -4, 0, -8, 0, 0, 0},
    {-2, -2, 2, 2, -4, -4, 4, 4, -8, -8, 8, 8, -4, 4, -8, 8, 0, 0},
    {-2, 0, 2, 0, -4, 0, 4, 0, -8, 0, 8, 0, 0, 4, 0, 8, 0, 0},
    {-2, 2, 2, -2, -4, 4, 4, -4, -8, 8, 8, -8, 4, 4, 8, 8, 0, 0},
    {0, 2, 0, -2, 0, 4, 0, -4, 0, 8, 0, -8, 4, 0, 8, 0, 0, 0},
    {2, 2, -2, -2, 4, 4, -4, -4, 8, 8, -8, -8, 4, -4, 8, -8, 0, 0},
    {2, 0, -2, 0, 4, 0, -4, 0, 8, 0, -8, 0, 0, -4, 0, -8, 0, 0},
    {2, -2, -2, 2, 4, -4, -4, 4, 8, -8, -8, 8, -4, -4, -8, -8, 0, 0},
}};

namespace {

constexpr int32_t FRAMEFLAG_TIMEDMOVEMENTS = 0x8000;
constexpr int32_t STEP = 2048;  // 8 pixels along an axis
constexpr int16_t CND_COLLISION = -14, CND_BACKDROP = -13, CND_OUTPLAYFIELD = -12;

// One axis as a 16.16 value: the whole part in hoX, the fraction in the low 16 bits of hoCalculX.
uint32_t fixedOf(int32_t whole, int32_t fraction) {
    // The casts to unsigned make the shift and the later additions wrap modulo 2^32, so a negative
    // coordinate or step needs no case of its own.
    return (static_cast<uint32_t>(whole) << 16) | (static_cast<uint32_t>(fraction) & 0xFFFFu);
}
void storeFixed(uint32_t value, BoxCoordinate& whole, int32_t& fraction) {
    // The shift rounds down, and the fraction is never negative: half a pixel left of 10 is stored
    // as whole 9 and fraction 0x8000, which fixedOf joins again without loss.
    whole = static_cast<int32_t>(value) >> 16;
    fraction = static_cast<int32_t>(value & 0xFFFFu);
}

// Adds in 64 bits and wraps to 32, where a plain int addition could overflow, which is undefined.
int32_t sum(int64_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a + b)); }

int16_t currentCondition(const CObject& ho) {
    const CRun* run = ho.hoAdRunHeader;
    if (run == nullptr || run->rhEvtProg == nullptr) return 0;
    // The condition is the signed upper half of the code: 0xFFF2 there reads as -14, a collision.
    // Without a run or a program the answer is 0, which matches none of the conditions above.
    return static_cast<int16_t>(static_cast<uint32_t>(run->rhEvtProg->rhCurCode) >> 16);
}

}  // namespace

CRMvt* CMove::slot() const { return hoPtr != nullptr ? hoPtr->rom.get() : nullptr; }

CRun* CMove::run() const { return hoPtr != nullptr ? hoPtr->hoAdRunHeader : nullptr; }

int32_t CMove::timeScaled(int32_t v) const {
    const CRun* r = run();
    if (r == nullptr || r->rhFrame == nullptr || (r->rhFrame->leFlags & FRAMEFLAG_TIMEDMOVEMENTS) == 0) return v;
    return doubleToIntSaturated(std::trunc(static_cast<double>(v) * r->rh4MvtTimerCoef));
}

void CMove::changeXPosition(int32_t x) {
    if (hoPtr == nullptr || hoPtr->hoX == x) return;
    hoPtr->hoX = x;
    // Raising the flag also ends a newMake_Move in progress after its current sub-step, so the
    // rest of the old motion is not added to the new position.
    setMoveFlag();
    if (hoPtr->roc) hoPtr->roc->rcChanged = hoPtr->roc->rcCheckCollides = 1;
}

void CMove::changeYPosition(int32_t y) {
    if (hoPtr == nullptr || hoPtr->hoY == y) return;
    hoPtr->hoY = y;
    setMoveFlag();
    if (hoPtr->roc) hoPtr->roc->rcChanged = hoPtr->roc->rcCheckCollides = 1;
}

uint8_t CMove::playerInput() const {
    const CRun* r = run();
    return r != nullptr ? r->rhPlayer : 0;
}

void CMove::setMoveFlag() {
    if (CRMvt* s = slot()) s->rmMoveFlag = true;
}

bool CMove::inOwnCollision() const {
    const CRun* run = hoPtr != nullptr ? hoPtr->hoAdRunHeader : nullptr;
    // The counts agree only from the start of this movement's newMake_Move until another move
    // raises the run's count.
    return run != nullptr && rmCollisionCount == run->rh3CollisionCount;
}

bool CMove::newMake_Move(int32_t speed, int32_t dir) {
    if (hoPtr == nullptr || !hoPtr->roc) return false;
    CObject& ho = *hoPtr;
    CRun* run = ho.hoAdRunHeader;
    CRMvt* s = slot();
    if (run == nullptr || s == nullptr) return false;
    // Each move takes a new number, even at speed 0. The sum is made in unsigned so that it wraps
    // past 32767 without overflow.
    run->rh3CollisionCount = static_cast<int16_t>(static_cast<uint16_t>(run->rh3CollisionCount) + 1u);
    rmCollisionCount = run->rh3CollisionCount;
    // Cleared before the first pass, so that a flag found raised later comes from this move.
    s->rmMoveFlag = false;
    if (speed == 0) {
        // A speed of 0 still runs one collision pass on the spot; its answer does not count as a
        // cut.
        run->newHandle_Collisions(&ho);
        return false;
    }
    // 256 units are one pixel along an axis, so speed 8 is one pixel a tick and speed 100 makes
    // 3200 units, 12.5 pixels.
    int64_t distance = int64_t{speed} * 32;
    // The factor 32 goes in before the truncation, which keeps parts of a speed unit: speed 3 at
    // coefficient 0.5 gives 48 units, where scaling the speed first would give 32.
    if (run->rhFrame != nullptr && (run->rhFrame->leFlags & FRAMEFLAG_TIMEDMOVEMENTS) != 0)
        distance = doubleToIntSaturated(std::trunc(static_cast<double>(speed) * run->rh4MvtTimerCoef * 32.0));
    distance = std::clamp<int64_t>(distance, -MAX_DISTANCE, MAX_DISTANCE);
    const int64_t cosinus = Cosinus32[static_cast<size_t>(dir) & 31];
    const int64_t sinus = Sinus32[static_cast<size_t>(dir) & 31];
    auto stepBy = [&](int64_t units) {
        // Units times a table value is already 16.16: 2048 x 256 is 8 x 65536. The position is
        // read from the object anew at each sub-step, so a shift made by the last pass is carried
        // on.
        uint32_t x = fixedOf(ho.hoX, ho.hoCalculX) + static_cast<uint32_t>(units * cosinus);
        uint32_t y = fixedOf(ho.hoY, ho.hoCalculY) + static_cast<uint32_t>(units * sinus);
        storeFixed(x, ho.hoX, ho.hoCalculX);
        storeFixed(y, ho.hoY, ho.hoCalculY);
        return run->newHandle_Collisions(&ho) != 0;
    };
    int64_t n = 0;
    bool cut = false;
    // Whole sub-steps run while more than one is left, and the remainder follows below: 3200 units
    // make one of 2048 and a last one of 1152.
    while (distance - n * STEP > STEP) {
        if (stepBy(STEP)) return true;
        // The pass changed the motion without answering true; the remaining distance belongs to
        // the old motion and is dropped.
        if (s->rmMoveFlag) {
            cut = true;
            break;
        }
        n++;
    }
    if (!cut && stepBy(distance - n * STEP)) return true;
    ho.roc->rcChanged = 1;
    // Also catches a flag raised in the last sub-step, which the loop does not see.
    if (s->rmMoveFlag) return true;
    run->rhVBLObjet = 0;
    return false;
}

void CMove::moveAtStart(const CMoveDef* def) {
    if (def == nullptr || def->mvMoveAtStart != 0) return;
    // Not a stop from a collision of a move: at a frame's start the run's count and the movement's
    // are both 0, which would take it for one and leave the movement running.
    const CRun* run = hoPtr != nullptr ? hoPtr->hoAdRunHeader : nullptr;
    if (run != nullptr) rmCollisionCount = static_cast<int16_t>(static_cast<uint16_t>(run->rh3CollisionCount) - 1u);
    stop();
}

int32_t CMove::getAccelerator(int32_t value) {
    if (value >= 0 && value <= 100) return accelerators[static_cast<size_t>(value)];
    return static_cast<int32_t>(static_cast<uint32_t>(value) << 8);
}

int32_t CMove::getDeltaX(int32_t distance, int32_t dir) {
    // Truncates toward zero, the same both ways: distance 100 gives 70 in direction 4 and -70 in
    // direction 12. The product is made in 64 bits so that it cannot overflow.
    return static_cast<int32_t>(int64_t{distance} * Cosinus32[static_cast<size_t>(dir) & 31] / 256);
}

int32_t CMove::getDeltaY(int32_t distance, int32_t dir) {
    return static_cast<int32_t>(int64_t{distance} * Sinus32[static_cast<size_t>(dir) & 31] / 256);
}

bool CMove::animateOrRecord(CObject& ho) {
    if (ho.roa) return ho.roa->animate();
    CRAni::recordState(ho);
    return false;
}

// ---- Position tests

bool CMove::tst_SpritePosition(int32_t x, int32_t y, int16_t foot, int16_t plane, bool flag) {
    // True means the place is free. The borders, the backdrops and the obstacle objects are tested
    // in that order, the first hit answering false; a test whose data is absent is passed over.
    if (hoPtr == nullptr) return true;
    CObject& ho = *hoPtr;
    CRun* run = ho.hoAdRunHeader;
    const CObjInfo* info = ho.hoOiList;
    if (run == nullptr || info == nullptr) return true;
    auto limits = static_cast<uint16_t>(info->oilLimitFlags);
    if ((limits & 0xF) != 0) {
        // The box is laid out from the hot spot at the tested position, not from where the object
        // stands.
        int32_t x1 = sum(x, -int64_t{ho.hoImgXSpot}), y1 = sum(y, -int64_t{ho.hoImgYSpot});
        int32_t sides = run->quadran_Out(x1, y1, sum(x1, ho.hoImgWidth), sum(y1, ho.hoImgHeight));
        // Only a border the object is limited by refuses the place: with limits 3, left and right,
        // a box across the top (4) still passes.
        if ((sides & limits) != 0) return false;
    }
    const CRCom* rc = ho.roc.get();
    if ((limits & 0x10) != 0 && rc != nullptr &&
        run->colMask_TestObject_IXY(&ho, rc->rcImage, rc->rcAngle, rc->rcScaleX, rc->rcScaleY, x, y, foot, plane) != 0)
        return false;
    const CEventProgram* program = run->rhEvtProg;
    if (info->oilLimitList < 0 || rc == nullptr || program == nullptr) return true;
    // The obstacle types: the limit list's handles up to the first negative one.
    const std::vector<int16_t>& obstacles = program->limitBuffer;
    const auto from = static_cast<size_t>(info->oilLimitList);
    size_t count = 0;
    while (from + count < obstacles.size() && obstacles[from + count] >= 0) count++;
    if (count == 0) return true;
    // With the flag the object's own type is handed over as the one to ignore; -1 otherwise.
    int16_t ignored = flag ? ho.hoOi : static_cast<int16_t>(-1);
    return !run->obstacleCol_IXY(&ho, rc->rcImage, rc->rcAngle, rc->rcScaleX, rc->rcScaleY, x, y,
                                 info->oilColList.get(), obstacles.data() + from, count, ignored);
}

bool CMove::tst_Position(int32_t x, int32_t y, bool flag) { return tst_SpritePosition(x, y, 0, 1, flag); }

// ---- Approaches

namespace {

// The halving search between a blocked point b and a free point f, `free` telling a free point.
template <typename Free>
CApproach halvingSearch(CPoint b, CPoint f, Free&& free) {
    // The 16-bit coordinates are added as int, so the sum cannot overflow before it is halved.
    auto mid = [](CPoint p, CPoint q) {
        return CPoint{static_cast<int16_t>((p.x + q.x) / 2), static_cast<int16_t>((p.y + q.y) / 2)};
    };
    auto same = [](CPoint p, CPoint q) { return p.x == q.x && p.y == q.y; };
    CPoint m = mid(b, f);
    // Each turn halves the distance between the two points: 17 turns reach any 16-bit pair.
    for (int turn = 0; turn < 40; turn++) {
        // A free middle becomes the new free end and the search moves on toward the blocked one.
        // With 10 blocked, 0 free and the obstacle starting at 7, it tests 5, 7 and 6 and answers
        // 6.
        if (free(m)) {
            CPoint next = mid(m, b);
            // The middle no longer moves, so the ends are neighbours or equal. The blocked end may
            // still be the caller's destination, which was never tested, so it gets a test of its
            // own before m is taken.
            if (same(next, m)) {
                if (!same(b, m) && free(b)) return {true, b};
                return {true, m};
            }
            f = m;
            m = next;
        } else {
            CPoint next = mid(m, f);
            if (same(next, m)) {
                // No free point was met on the way. The free end may be the caller's word alone,
                // so it is tested before it is answered.
                if (same(f, m)) return {false, m};
                return free(f) ? CApproach{true, f} : CApproach{false, m};
            }
            b = m;
            m = next;
        }
    }
    return {false, m};
}

CPoint pointOf(int32_t x, int32_t y) { return CPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

}  // namespace

CApproach CMove::mbApproachSprite(int32_t destX, int32_t destY, int32_t maxX, int32_t maxY, bool flag) {
    return halvingSearch(pointOf(destX, destY), pointOf(maxX, maxY),
                         [&](CPoint p) { return tst_Position(p.x, p.y, flag); });
}

CApproach CMove::mpApproachSprite(int32_t destX, int32_t destY, int32_t maxX, int32_t maxY, int16_t foot,
                                  int16_t plane) {
    // Window-relative points, tested in the frame.
    CRun* run = hoPtr != nullptr ? hoPtr->hoAdRunHeader : nullptr;
    int32_t wx = run != nullptr ? run->rhWindowX : 0, wy = run != nullptr ? run->rhWindowY : 0;
    return halvingSearch(pointOf(destX, destY), pointOf(maxX, maxY), [&](CPoint p) {
        // The shift is added to the tested point only, so the point answered is still relative to
        // the window.
        return tst_SpritePosition(sum(p.x, wx), sum(p.y, wy), foot, plane, false);
    });
}

bool CMove::walkOffsets(bool flag) {
    // The callers have made sure that hoPtr is not null; the same holds for backToOld.
    CObject& ho = *hoPtr;
    int32_t dir = ho.roc ? ho.roc->rcDir : 0;
    // Four neighbouring directions share a group: direction 13 takes group 3.
    const auto& group = approachOffsets[static_cast<size_t>(dir & 31) / 4];
    for (size_t i = 0; i + 1 < group.size(); i += 2) {
        int16_t dx = group[i], dy = group[i + 1];
        if (dx == 0 && dy == 0) break;
        // Each offset is tested from the unmoved position, which is written only once a place is
        // free, so offsets never add up and a failed walk leaves the object where it was.
        if (tst_Position(sum(ho.hoX, dx), sum(ho.hoY, dy), flag)) {
            ho.hoX = sum(ho.hoX, dx);
            ho.hoY = sum(ho.hoY, dy);
            return true;
        }
    }
    return false;
}

void CMove::backToOld() {
    CObject& ho = *hoPtr;
    if (!ho.roc) return;
    CRCom& rc = *ho.roc;
    ho.hoX = rc.rcOldX;
    ho.hoY = rc.rcOldY;
    // A negative old image means none was recorded, and the current one is kept.
    if (rc.rcOldImage >= 0) rc.rcImage = rc.rcOldImage;
    rc.rcAngle = rc.rcOldAngle;
}

int32_t CMove::backInside() {
    CObject& ho = *hoPtr;
    CRun* run = ho.hoAdRunHeader;
    if (run == nullptr) return 0;
    int32_t x1 = sum(ho.hoX, -int64_t{ho.hoImgXSpot}), y1 = sum(ho.hoY, -int64_t{ho.hoImgYSpot});
    int32_t sides = run->quadran_Out(x1, y1, sum(x1, ho.hoImgWidth), sum(y1, ho.hoImgHeight));
    if ((sides & 1) != 0) ho.hoX = ho.hoImgXSpot;
    // Puts the right edge of the box on the border: in a frame 640 wide, a box 32 wide with its
    // hot spot at 16 goes to 624 and covers 608 to 640. If both the left and right bits are set,
    // this later line decides, as the bottom one does for y.
    if ((sides & 2) != 0) ho.hoX = sum(int64_t{run->rhLevelSx} - ho.hoImgWidth, ho.hoImgXSpot);
    if ((sides & 4) != 0) ho.hoY = ho.hoImgYSpot;
    if ((sides & 8) != 0) ho.hoY = sum(int64_t{run->rhLevelSy} - ho.hoImgHeight, ho.hoImgYSpot);
    return sides;
}

void CMove::mv_Approach(bool flag) {
    if (hoPtr == nullptr) return;
    // The flag chooses the halving search toward the old position; without it only the fixed
    // offsets are tried, then the old position itself.
    if (flag) {
        mb_Approach(false);
        return;
    }
    switch (currentCondition(*hoPtr)) {
        case CND_COLLISION:
        case CND_BACKDROP:
            if (!walkOffsets(false)) backToOld();
            break;
        case CND_OUTPLAYFIELD: backInside(); break;
        default: break;
    }
}

void CMove::mb_Approach(bool flag) {
    if (hoPtr == nullptr) return;
    CObject& ho = *hoPtr;
    switch (currentCondition(ho)) {
        case CND_COLLISION:
        case CND_BACKDROP: {
            int32_t oldX = ho.roc ? ho.roc->rcOldX : ho.hoX, oldY = ho.roc ? ho.roc->rcOldY : ho.hoY;
            // The current position is the blocked end and the one before the move the free end, so
            // the object stops close to the obstacle instead of jumping all the way back.
            CApproach ap = mbApproachSprite(ho.hoX, ho.hoY, oldX, oldY, flag);
            if (ap.found) {
                ho.hoX = ap.point.x;
                ho.hoY = ap.point.y;
                return;
            }
            // With the flag an object that finds no free offset stays where it is; only without it
            // does it return to its old state.
            if (!walkOffsets(flag) && !flag) backToOld();
            break;
        }
        case CND_OUTPLAYFIELD: backInside(); break;
        default: break;
    }
}

// ---- Setters and getters

void CMove::setAcc(int32_t acc) {
    // The clamped number is what getAcc answers, and rmAccValue is its table form, so both must
    // change together: 50 gives 768, and 300 becomes 250, which gives 64000.
    rmAcc = std::clamp(acc, 0, 250);
    rmAccValue = getAccelerator(rmAcc);
}

void CMove::setDec(int32_t dec) {
    rmDec = std::clamp(dec, 0, 250);
    rmDecValue = getAccelerator(rmDec);
}

int32_t CMove::getSpeed() { return hoPtr != nullptr && hoPtr->roc ? hoPtr->roc->rcSpeed : 0; }

/*
 * Gives movement extensions their access to the object, the run loop and the frame, and creates
 * them by module name. The helpers lean on ho, rh and mvt: setObject() fills the first two, and
 * each helper has a neutral answer when one it needs is null. Extensions work in playfield
 * coordinates, so the helpers subtract the window origin before calling the window-based tests. At
 * the end, a table maps names to makers, which setMvtMaker() can replace at run time.
 */
#include "CRunMvtExtension.h"

#include <array>
#include <cmath>
#include <limits>

#include "CFile.h"
#include "CMoveExtension.h"
#include "CObject.h"
#include "CRMvt.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CRunMvtinandout.h"
#include "CRunMvtpinball.h"
#include "CRunMvtquandrel_circular.h"
#include "CRunMvtquandrel_dragdrop.h"
#include "CRunMvtquandrel_invaders.h"
#include "CRunMvtquandrel_presentation.h"
#include "CRunMvtquandrel_regpolygon.h"
#include "CRunMvtquandrel_simple_ellipse.h"
#include "CRunMvtquandrel_sinewave.h"
#include "CRunMvtspaceship.h"
#include "CRunMvtquandrel_vector.h"
#include "StringUtilities.h"

namespace {
constexpr int32_t FRAMEFLAG_TIMEDMOVEMENTS = 0x8000;
}

// Converting a double outside the int range is undefined in C++, so the limits are checked first:
// 3e9 gives 2147483647, -3e9 gives -2147483648 and NaN gives 0.
int32_t truncToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

// Skips one byte, then fills the integers in list order, so the list must follow the order of the
// stored data.
void mvtext::readFields(CFile& file, std::initializer_list<int32_t*> fields) {
    file.skipBytes(1);
    for (int32_t* f : fields) *f = file.readAInt();
}

// Sets both pointers together, so that rh belongs to the current object; a null object clears
// both.
void CRunMvtExtension::setObject(CObject* object) {
    ho = object;
    rh = object != nullptr ? object->hoAdRunHeader : nullptr;
}

int32_t CRunMvtExtension::dirAtStart(int32_t mask) {
    if (ho == nullptr || !ho->rom) return 0;
    return ho->rom->dirAtStart(ho, mask, 32);
}

void CRunMvtExtension::animations(int32_t anim) {
    if (ho == nullptr || !ho->roc) return;
    ho->roc->rcAnim = anim;
    CMove::animateOrRecord(*ho);
}

void CRunMvtExtension::collisions() {
    if (rh == nullptr || ho == nullptr) return;
    // Each call takes a new number and hands the same one to the movement. Counting in unsigned
    // wraps 32767 to -32768 without signed overflow.
    rh->rh3CollisionCount = static_cast<int16_t>(static_cast<uint16_t>(rh->rh3CollisionCount) + 1u);
    if (mvt != nullptr) mvt->rmCollisionCount = rh->rh3CollisionCount;
    rh->newHandle_Collisions(ho);
}

// Takes playfield points, runs the approach in window coordinates and shifts the resulting point
// back. Without a run loop or movement it returns a default CApproach.
CApproach CRunMvtExtension::approachObject(int32_t destX, int32_t destY, int32_t originX, int32_t originY,
                                           int32_t foot, int32_t plane) {
    if (rh == nullptr || mvt == nullptr) return {};
    auto rel = [](int32_t v, int32_t origin) {
        return static_cast<int32_t>(static_cast<uint32_t>(v) - static_cast<uint32_t>(origin));
    };
    CApproach a = mvt->mpApproachSprite(rel(destX, rh->rhWindowX), rel(destY, rh->rhWindowY),
                                        rel(originX, rh->rhWindowX), rel(originY, rh->rhWindowY),
                                        static_cast<int16_t>(foot), static_cast<int16_t>(plane));
    // The sum is cut to 16 signed bits: window point 40 with origin 300 gives 340, but 32760 with
    // origin 10 gives -32766.
    a.point.x = static_cast<int16_t>(static_cast<uint16_t>(a.point.x) + static_cast<uint16_t>(rh->rhWindowX));
    a.point.y = static_cast<int16_t>(static_cast<uint16_t>(a.point.y) + static_cast<uint16_t>(rh->rhWindowY));
    return a;
}

bool CRunMvtExtension::moveIt() {
    if (mvt == nullptr || ho == nullptr || !ho->roc) return false;
    return mvt->newMake_Move(ho->roc->rcSpeed, ho->roc->rcDir);
}

bool CRunMvtExtension::testPosition(int32_t x, int32_t y, int32_t foot, int32_t plane, bool flag) {
    // True stands for a free position, so an extension without a movement is not blocked.
    if (mvt == nullptr) return true;
    return mvt->tst_SpritePosition(x, y, static_cast<int16_t>(foot), static_cast<int16_t>(plane), flag);
}

// Turns the frame's answer round: true means nothing was hit, and it is also the answer when there
// is no frame to test. colMaskTestPoint follows the same rule.
bool CRunMvtExtension::colMaskTestRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t layer, int32_t plane) {
    if (rh == nullptr || rh->rhFrame == nullptr) return true;
    return !rh->rhFrame->bkdCol_TestRect(mvtext::add(x, -int64_t{rh->rhWindowX}), mvtext::add(y, -int64_t{rh->rhWindowY}),
                                         w, h, layer, plane);
}

bool CRunMvtExtension::colMaskTestPoint(int32_t x, int32_t y, int32_t layer, int32_t plane) {
    if (rh == nullptr || rh->rhFrame == nullptr) return true;
    return !rh->rhFrame->bkdCol_TestPoint(mvtext::add(x, -int64_t{rh->rhWindowX}),
                                          mvtext::add(y, -int64_t{rh->rhWindowY}), layer, plane);
}

uint8_t CRunMvtExtension::getJoystick() const { return rh != nullptr ? rh->rhPlayer : 0; }

double CRunMvtExtension::getParamDouble() const { return mvt != nullptr ? mvt->callParam : 0.0; }

double CRunMvtExtension::timeCoef() const {
    // A factor of 1.0 leaves speeds unchanged, so callers can multiply by the result whether or
    // not the frame uses timed movements.
    if (rh == nullptr || rh->rhFrame == nullptr || (rh->rhFrame->leFlags & FRAMEFLAG_TIMEDMOVEMENTS) == 0) return 1.0;
    return rh->rh4MvtTimerCoef;
}

// ---- The module table

namespace {
template <typename T>
std::unique_ptr<CRunMvtExtension> make() {
    return std::make_unique<T>();
}
struct Module {
    std::u16string_view name;
    CMvtMaker maker;
};
// The makers can be lent (setMvtMaker); the names stay.
std::array<Module, 11>& modules() {
    // Built on the first call, so the table is ready even for code that runs during static
    // initialisation. The views point at string literals, which last as long as the program. A new
    // module needs the array size raised with it.
    static std::array<Module, 11> table = {{
        {u"spaceship", make<CRunMvtspaceship>},
        {u"pinball", make<CRunMvtpinball>},
        {u"quandrel-circular", make<CRunMvtquandrel_circular>},
        {u"quandrel-invaders", make<CRunMvtquandrel_invaders>},
        {u"quandrel-presentation", make<CRunMvtquandrel_presentation>},
        {u"quandrel-regpolygon", make<CRunMvtquandrel_regpolygon>},
        {u"quandrel-simple_ellipse", make<CRunMvtquandrel_simple_ellipse>},
        {u"quandrel-sinewave", make<CRunMvtquandrel_sinewave>},
        {u"quandrel-vector", make<CRunMvtquandrel_vector>},
        {u"quandrel-dragdrop", make<CRunMvtquandrel_dragdrop>},
        {u"inandout", make<CRunMvtinandout>},
    }};
    return table;
}
}  // namespace

// Gives null for an unknown name and also for a known one whose maker is empty, so the caller must
// check. Case does not matter, and the caller owns the new object.
std::unique_ptr<CRunMvtExtension> makeMvtExtension(std::u16string_view moduleName) {
    for (const Module& m : modules())
        if (equalsCaseInsensitive(moduleName, m.name)) return m.maker ? m.maker() : nullptr;
    return nullptr;
}

// Returns the maker it replaces, so that the caller can put it back later. An unknown name changes
// nothing and gives nullopt, which differs from a known module whose previous maker was empty.
// Extensions already made are not affected.
std::optional<CMvtMaker> setMvtMaker(std::u16string_view moduleName, CMvtMaker maker) {
    for (Module& m : modules()) {
        if (!equalsCaseInsensitive(moduleName, m.name)) continue;
        CMvtMaker previous = std::move(m.maker);
        m.maker = std::move(maker);
        return previous;
    }
    return std::nullopt;
}

/*
 * Moves one object, known by its fixed value, from key flags and settings that actions fill in
 * between ticks. A tick turns them into velocities, adds the velocities to the move counts, and
 * spends the counts pixel by pixel in horizontal(), then vertical(), then slope(). Each overlap
 * test clears a flag, raises an event and reads the flag back, which action 0 or 1 sets during
 * that event. As handlers may destroy the object, hero is looked up again after each raised event
 * and may turn null in the middle of a loop.
 */
#include "CRunPlatform.h"

#include <climits>

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "MotionLive.h"
#include "MotionText.h"

namespace {

constexpr int32_t FIELD = 16;  // bytes of a number field of the block

int32_t saturated(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }
int32_t sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// v held to -limit .. limit as the limits are applied: the upper one first.
int32_t clampTo(int32_t v, int32_t limit) {
    // Widened so that negating the lowest limit cannot overflow. The order shows with a negative
    // limit: 0 held to -5 first becomes -5, then 5.
    int64_t r = v;
    if (r > limit) r = limit;
    if (r < -int64_t{limit}) r = -int64_t{limit};
    return saturated(r);
}

int32_t readField(CFile* file) {
    char text[FIELD] = {};
    int32_t n = 0;
    for (; n < FIELD && file->has(1); n++) text[n] = static_cast<char>(file->readAByte());
    // Skips nothing after a full field; the cut at the first zero byte below keeps the padding
    // away from the number parser.
    file->skipBytes(FIELD - n);  // a short block ends here
    std::string_view s(text, static_cast<size_t>(n));
    const size_t nul = s.find('\0');
    return motiontext::readNumber(nul == std::string_view::npos ? s : s.substr(0, nul));
}

}  // namespace

bool CRunPlatform::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    ObjFixed = 0;
    Col = Collisions{};
    PFMove = Move{};
    if (file == nullptr) return true;
    file->setUnicode(false);
    file->skipBytes(8);
    // The order of this list is the order of the number fields in the block, so it must not be
    // rearranged.
    int32_t* fields[] = {&PFMove.MaxXVelocity, &PFMove.MaxYVelocity, &PFMove.XAccel,
                         &PFMove.XDecel,       &PFMove.Gravity,      &PFMove.JumpStrength,
                         &PFMove.JumpHoldHeight, &PFMove.StepUp,     &PFMove.SlopeCorrection};
    for (int32_t* f : fields) *f = readField(file);
    Col.JumpThroughColTop = file->readAByte() == 1;
    Col.EnableJumpThrough = file->readAByte() == 1;
    return true;
}

bool CRunPlatform::turn() {
    // The run's budget of loop turns (unlimited but where a host sets one): a speed, a step up or a
    // slope correction of any size ends.
    return motionlive::turn(rh);
}

// Refreshes hero as well as answering, so calling it is what makes the pointer usable again after
// an event.
bool CRunPlatform::heroLost() {
    hero = motionlive::object(rh, ObjFixed);
    return hero == nullptr;
}

bool CRunPlatform::isOverObstacle() {
    // Cleared before the event, so no answer from the handlers means no obstacle.
    Col.Obstacle = false;
    if (ho != nullptr) ho->generateEvent(CND_OBSTACLE, ho->getEventParam());
    const bool answer = Col.Obstacle;
    heroLost();
    return answer;
}

bool CRunPlatform::isOverJumpThrough() {
    // While disabled, no event is raised and nothing counts as a platform.
    if (!Col.EnableJumpThrough) return false;
    Col.JumpThrough = false;
    if (ho != nullptr) ho->generateEvent(CND_PLATFORM, ho->getEventParam());
    const bool answer = Col.JumpThrough;
    heroLost();
    return answer;
}

void CRunPlatform::moveBy(int32_t dx, int32_t dy) {
    // Callers go on moving after tests that may have lost the object, so a null hero is simply
    // passed over.
    if (hero == nullptr) return;
    if (dx != 0) hero->hoX += dx;
    if (dy != 0) hero->hoY += dy;
    if (hero->roc) hero->roc->rcChanged = 1;
}

void CRunPlatform::horizontal(int32_t vx) {
    Move& m = PFMove;
    const int32_t dir = sign(vx);
    // Each pass spends 100 for one pixel, and the rest waits for later ticks: a count of 250 gives
    // two passes and leaves 50. The comparison is strict, so a count of exactly 100 does not move
    // yet.
    while (m.XMoveCount > 100 && hero != nullptr && turn()) {
        if (!isOverObstacle()) moveBy(dir, 0);
        if (isOverObstacle()) {
            // Climb a step: up one pixel at a time until clear, StepUp pixels at most.
            for (int32_t i = 0; i < m.StepUp && hero != nullptr && turn(); i++) {
                moveBy(0, -1);
                if (!isOverObstacle()) break;
            }
            // Tested again because the climb may have run out without getting clear. With a StepUp
            // of 3 and the obstacle still there, the object goes back down 3 pixels and one pixel
            // back the way it came, and stops.
            if (isOverObstacle()) {
                moveBy(0, static_cast<int16_t>(m.StepUp));
                moveBy(-dir, 0);
                m.XMoveCount = 0;
                m.XVelocity = 0;
            }
        }
        m.XMoveCount -= 100;
    }
}

void CRunPlatform::vertical(int32_t vy) {
    Move& m = PFMove;
    if (vy >= 1) {
        while (m.YMoveCount > 100 && hero != nullptr && turn()) {
            if (!isOverObstacle()) {
                moveBy(0, 1);
                m.OnGround = false;
            }
            // Reached after a free step down or when already overlapping; either way the object is
            // lifted one pixel and the fall ends.
            if (isOverObstacle()) {
                moveBy(0, -1);
                m.OnGround = true;
                m.YMoveCount = 0;
                m.YVelocity = 0;
            }
            if (isOverJumpThrough()) {
                if (Col.JumpThroughColTop) {
                    // Lands only when one pixel higher is clear of it: it came from above.
                    moveBy(0, -1);
                    // From an overlap at y 50 the object is tested at 49. If clear, it goes to 48
                    // and the common step down below leaves it at 49, standing on the platform. If
                    // not, that same step returns it to 50 and it keeps falling through.
                    if (!isOverJumpThrough()) {
                        moveBy(0, -1);
                        m.YMoveCount = 0;
                        m.YVelocity = 0;
                        m.OnGround = true;
                    }
                    moveBy(0, 1);
                } else {
                    // Without the check from above, any overlap during a fall is a landing.
                    moveBy(0, -1);
                    m.YMoveCount = 0;
                    m.YVelocity = 0;
                    m.OnGround = true;
                }
            }
            m.YMoveCount -= 100;
        }
        return;
    }
    while (m.YMoveCount > 100 && hero != nullptr && turn()) {
        if (!isOverObstacle()) {
            moveBy(0, -1);
            m.OnGround = false;
        }
        if (isOverObstacle()) {
            moveBy(0, 1);  // a ceiling
            m.YMoveCount = 0;
            m.YVelocity = 0;
        }
        isOverJumpThrough();  // raised, its answer not used
        m.YMoveCount -= 100;
    }
}

void CRunPlatform::slope(int32_t vy) {
    Move& m = PFMove;
    // Does nothing while rising, so that a jump is not pulled back to the floor.
    if (m.SlopeCorrection < 1 || vy < 0) return;
    for (int32_t i = 0; i < m.SlopeCorrection && hero != nullptr && turn(); i++) {
        moveBy(0, 1);
        // Ground found at the third pixel leaves the object two pixels lower, just above it. If
        // none is found within SlopeCorrection pixels, the whole descent is undone after the loop.
        // Only obstacles are tested, so jump-through platforms are not followed down.
        if (isOverObstacle()) {
            moveBy(0, -1);
            m.OnGround = true;
            return;
        }
    }
    moveBy(0, -static_cast<int32_t>(static_cast<int16_t>(m.SlopeCorrection)));
}

void CRunPlatform::tick() {
    Move& m = PFMove;
    // heroLost() also fetches the object for this tick. The keys are cleared below even when
    // paused or when there is no object.
    if (!m.Paused && !heroLost()) {
        if (m.RightKey && !m.LeftKey) m.XVelocity = motionlive::wrap32(int64_t{m.XVelocity} + m.XAccel);
        if (m.LeftKey && !m.RightKey) m.XVelocity = motionlive::wrap32(int64_t{m.XVelocity} - m.XAccel);
        // Equal flags mean no key or both, and the object slows down.
        if (m.XVelocity != 0 && m.RightKey == m.LeftKey) {
            const int64_t v = int64_t{m.XVelocity} - int64_t{m.XDecel} * sign(m.XVelocity);
            // A result within one XDecel of zero becomes zero, so slowing never swings past a
            // stop. With an XDecel of 50, a velocity of 130 becomes 80, then 0, since 30 is
            // already within 50.
            m.XVelocity = -int64_t{m.XDecel} <= v && v <= m.XDecel ? 0 : motionlive::wrap32(v);
        }
        m.XVelocity = clampTo(m.XVelocity, m.MaxXVelocity);
        // Gravity is added on the ground too; vertical() sets the velocity back to zero on
        // contact.
        m.YVelocity = clampTo(motionlive::wrap32(int64_t{m.YVelocity} + m.Gravity), m.MaxYVelocity);
        // The added velocities come after the limits, so they can carry the object faster than its
        // maximum and are not slowed by XDecel.
        const int64_t vx = int64_t{m.XVelocity} + m.AddXVelocity;
        const int64_t vy = int64_t{m.YVelocity} + m.AddYVelocity;
        m.XMoveCount = saturated(int64_t{m.XMoveCount} + magnitude(vx));
        m.YMoveCount = saturated(int64_t{m.YMoveCount} + magnitude(vy));
        horizontal(sign(vx));
        vertical(sign(vy));
        if (hero != nullptr) slope(sign(vy));
    }
    // A key lasts one tick: the events must press it again for each tick of walking.
    m.RightKey = false;
    m.LeftKey = false;
    hero = nullptr;
}

int32_t CRunPlatform::handleRunObject() {
    tick();
    return 0;
}

bool CRunPlatform::condition(int32_t num, CCndExtension*) {
    const Move& m = PFMove;
    switch (num) {
        // These are the two test events themselves, true so that their handlers run and can
        // answer.
        case 0: case 1: return true;
        case 2: return m.OnGround;
        case 3: return !m.OnGround && m.YVelocity < 1;
        case 4: return !m.OnGround && m.YVelocity >= 1;
        case 5: return m.Paused;
        case 6: return magnitude(m.XVelocity) >= 1;
        default: return false;
    }
}

void CRunPlatform::action(int32_t num, CActExtension* act) {
    Move& m = PFMove;
    switch (num) {
        case 0: Col.Obstacle = true; return;
        case 1: Col.JumpThrough = true; return;
        case 2:
            if (act != nullptr && rh != nullptr)
                if (CObject* o = act->getParamObject(rh, 0)) ObjFixed = o->fixedValue();
            return;
        case 3: m.RightKey = true; return;
        case 4: m.LeftKey = true; return;
        // Negative is upward. OnGround is not consulted here; events can test it with condition 2.
        case 5: m.YVelocity = motionlive::wrap32(-int64_t{m.JumpStrength}); return;
        case 16: m.YVelocity = motionlive::wrap32(int64_t{m.YVelocity} - m.JumpHoldHeight); return;
        case 17: m.Paused = true; return;
        case 18: m.Paused = false; return;
        default: break;
    }
    // Actions 6 to 15 index this list, so action 8 sets MaxXVelocity; moving an entry changes what
    // an action does.
    int32_t* settings[] = {&m.XVelocity,    &m.YVelocity,    &m.MaxXVelocity, &m.MaxYVelocity, &m.XAccel,
                           &m.XDecel,       &m.Gravity,      &m.JumpStrength, &m.JumpHoldHeight, &m.StepUp};
    int32_t* target = nullptr;
    if (num >= 6 && num <= 15) target = settings[num - 6];
    if (num == 19) target = &m.SlopeCorrection;
    if (num == 20) target = &m.AddXVelocity;
    if (num == 21) target = &m.AddYVelocity;
    if (target != nullptr && act != nullptr && rh != nullptr) *target = act->getParamExpression(rh, 0);
}

CValue* CRunPlatform::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    const Move& m = PFMove;
    // Indexed by expression number; the first ten follow the order of the settings in action().
    const int32_t values[] = {m.XVelocity, m.YVelocity,    m.MaxXVelocity,   m.MaxYVelocity, m.XAccel,
                              m.XDecel,    m.Gravity,      m.JumpStrength,   m.JumpHoldHeight, m.StepUp,
                              m.SlopeCorrection, m.AddXVelocity, m.AddYVelocity};
    return rh->getTempValue(num >= 0 && num < 13 ? values[num] : 0);
}

void CRunPlatform::dumpFields(DumpSink& sink) {
    const Move& m = PFMove;
    sink.integer("object", ObjFixed);
    sink.integer("xVelocity", m.XVelocity);
    sink.integer("yVelocity", m.YVelocity);
    sink.integer("xMoveCount", m.XMoveCount);
    sink.integer("yMoveCount", m.YMoveCount);
    sink.boolean("onGround", m.OnGround);
    sink.boolean("paused", m.Paused);
}

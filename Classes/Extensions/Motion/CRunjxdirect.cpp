/*
 * Does arithmetic on directions counted in 32 steps counter-clockwise from the right, and applies
 * it to objects. Actions turn an object by a limited step toward a direction or a point, or add a
 * push to its direction and speed, using the step and push direction that earlier actions stored.
 * Expressions give the same conversions as numbers and change no object. Screen y grows downward,
 * so it is negated on the way in and out.
 */
#include "Motion/CRunjxdirect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CActExtension.h"
#include "CExtension.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "MotionExpParams.h"
#include "Helpers.h"

namespace {

// Rounded values shared by both conversions; more exact ones could tip a result lying near a
// rounding boundary.
constexpr double PI = 3.1416;
constexpr double TWO_PI = 6.2832;
constexpr double HALF_DIRECTION = 0.098175;  // radians
constexpr int32_t MAX_SPEED = 100;

// The direction of an angle in 0 to two pi: 0 to 32.
int32_t directionOfAngle(double a) { return doubleToIntSaturated(a * 32 / TWO_PI + 0.5); }

using motionexp::paramInt;

// truncate(length x f + h) with h = 0.5 for a length of 0 or more, else -0.5.
int64_t rounded(int32_t length, double f) {
    // The half follows the sign of the length, not of the product: 10 x -0.75 gives -7, while -10
    // x 0.75 gives -8.
    return doubleToIntSaturated(length * f + (length >= 0 ? 0.5 : -0.5));
}

}  // namespace

int32_t CRunjxdirect::normalised(int64_t dir) {
    // The remainder keeps the sign of dir, so -3 stays -3 here and becomes 29 below.
    int64_t r = dir % 32;
    return static_cast<int32_t>(r < 0 ? r + 32 : r);
}

double CRunjxdirect::angleOf(int64_t dir) { return static_cast<double>(dir) * 2 * PI * 0.03125; }

// Takes the shorter way round without overshooting, and counter-clockwise when both are 16. The
// single correction by 32 relies on directions already in range. From 30 toward 2 with a step of
// 3, cw is 28 and ccw 4, giving 33, which the caller must reduce if it needs 1.
int64_t CRunjxdirect::turn(int64_t u, int64_t t, int64_t step) {
    int64_t cw = u - t;
    if (cw < 0) cw += 32;
    int64_t ccw = t - u;
    if (ccw < 0) ccw += 32;
    int64_t s = std::min({step, cw, ccw});
    return cw < ccw ? u - s : u + s;
}

int32_t CRunjxdirect::directionOf(double x, double y) {
    double a = std::atan2(y, x);
    // atan2 gives negative angles for the lower half. An angle just short of a full turn, such as
    // 6.25, rounds to 32, which means the same as 0.
    if (a < 0) a += TWO_PI;
    return directionOfAngle(a);
}

void CRunjxdirect::turnObject(CObject* ho, int64_t t) {
    if (ho == nullptr || !ho->roc) return;
    CRCom& rc = *ho->roc;
    rc.rcDir = normalised(turn(rc.rcDir, t, angle_to_turn));
    rc.rcChanged = 1;
    rc.rcCheckCollides = 1;
}

void CRunjxdirect::addDir(CObject* ho, int32_t length) {
    if (ho == nullptr || !ho->roc) return;
    CRCom& rc = *ho->roc;
    const int32_t b = dir_to_add, e = rc.rcDir;
    const double v = rc.rcSpeed;
    const double px = length * std::cos(angleOf(b)), py = length * std::sin(angleOf(b));
    double g = angleOf(e);
    double x = v * std::cos(g) + px, y = v * std::sin(g) + py;
    if (std::llabs(static_cast<long long>(b) - e) % 32 != 16) {
        // Not exactly opposite: the direction moves half a direction toward the sum first.
        double h = std::atan2(y, x) - g;
        if (h > PI)
            h -= TWO_PI;
        else if (h < -PI)
            h += TWO_PI;
        // Lets even a weak push turn the object. At direction 0 and speed 50, a push of 1 toward 8
        // would round back to 0; with this half step the sum rounds to 1.
        g += h < 0 ? -HALF_DIRECTION : HALF_DIRECTION;
        x = v * std::cos(g) + px;
        y = v * std::sin(g) + py;
    }
    int32_t dir = directionOf(x, y);
    if (dir >= 32) dir -= 32;
    rc.rcDir = dir;
    rc.rcSpeed = std::min(doubleToIntSaturated(std::sqrt(x * x + y * y) + 0.5), MAX_SPEED);
    rc.rcChanged = 1;
    rc.rcCheckCollides = 1;
}

void CRunjxdirect::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case ACT_SET_TURN: angle_to_turn = act->getParamExpression(rh, 0); break;
        case ACT_TURN_TO_DIRECTION: {
            int32_t dir = act->getParamExpression(rh, 0);
            turnObject(act->getParamObject(rh, 1), normalised(dir));
            break;
        }
        case ACT_TURN_TO_POSITION: {
            // The position is read first: the object read after it decides whether the action
            // runs again for the next selected object.
            bool placed = false;
            uint32_t point = act->getParamPosition(rh, 1, &placed);
            CObject* ho = act->getParamObject(rh, 0);
            // A position relative to a type without an instance gives no point: nothing turns.
            if (ho == nullptr || !placed) return;
            // The point packs x in the low 16 bits and y in the high 16.
            const double x = static_cast<double>(point & 0xFFFF), y = static_cast<double>(point >> 16);
            turnObject(ho, directionOf(x - ho->hoX, ho->hoY - y));
            break;
        }
        case ACT_ADD_DIR: {
            int32_t length = act->getParamExpression(rh, 0);
            addDir(act->getParamObject(rh, 1), length);
            break;
        }
        case ACT_ANGLE_SET: dir_to_add = normalised(act->getParamExpression(rh, 0)); break;
        default: break;
    }
}

CValue* CRunjxdirect::expression(int32_t num) {
    if (ho == nullptr || rh == nullptr) return nullptr;
    switch (num) {
        case EXP_XY_TO_DIR: {
            // Separate declarators fix the order in which the parameters are read; as two
            // arguments of one call, the order would be unspecified.
            int32_t x = paramInt(ho), y = paramInt(ho);
            return rh->getTempValue(directionOf(x, -static_cast<double>(y)));
        }
        case EXP_XY_TO_SPEED: {
            // The squares are summed in 32 bits and wrap, as the engine always did.
            uint32_t x = static_cast<uint32_t>(paramInt(ho)), y = static_cast<uint32_t>(paramInt(ho));
            auto sum = static_cast<int32_t>(x * x + y * y);
            return rh->getTempValue(doubleToIntSaturated(std::sqrt(static_cast<double>(sum)) + 0.5));
        }
        case EXP_DIRECTION_TO_X: {
            int32_t dir = paramInt(ho), length = paramInt(ho);
            return rh->getTempValue(saturate32(rounded(length, std::cos(angleOf(normalised(dir))))));
        }
        case EXP_DIRECTION_TO_Y: {
            int32_t dir = paramInt(ho), length = paramInt(ho);
            // Negated for the screen: direction 8 with length 10 gives -10, upward.
            return rh->getTempValue(saturate32(-rounded(length, std::sin(angleOf(normalised(dir))))));
        }
        case EXP_TURN_TOWARD: {
            int32_t from = paramInt(ho), to = paramInt(ho);
            // The result is not reduced, so it can lie outside 0 to 31.
            return rh->getTempValue(saturate32(turn(normalised(from), normalised(to), angle_to_turn)));
        }
        default: return nullptr;
    }
}

void CRunjxdirect::dumpFields(DumpSink& sink) {
    sink.integer("turnStep", angle_to_turn);
    sink.integer("pushDirection", dir_to_add);
}

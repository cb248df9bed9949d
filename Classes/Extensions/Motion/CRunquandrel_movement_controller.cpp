/*
 * Turns numbered actions and expressions into coded requests to the extension movement of one
 * current object, which two of the actions choose. action() finds its number in REQUESTS, a table
 * built at compile time from ACTION_ROWS: a constant goes straight to the movement, an
 * expression's value goes through otherAction(), and the remaining numbers reach composite(),
 * which works out several parameters or requests, mostly for the vector movement. expression()
 * tries READING_ROWS, then COUNT_ROWS, then a switch for geometry and direction conversions. Both
 * share currentObject, and an action checks it against the family's module name before anything is
 * sent.
 */
#include "CRunquandrel_movement_controller.h"

#include <array>
#include <cmath>

#include "CActExtension.h"
#include "CMove.h"
#include "CExtension.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunMvtExtension.h"
#include "CValue.h"
#include "DumpSink.h"
#include "MotionExpParams.h"

namespace {

using Family = CRunquandrel_movement_controller::Family;
using F = CRunquandrel_movement_controller;

constexpr double RAD_PER_DEG = 0.017453292519943295;
constexpr double DEG_PER_RAD = 57.29577951308232;
constexpr double SHORT_TWO_PI = 6.283185;  // the constant the angles are brought up with, not a longer 2 pi
// Marks a row whose value comes from parameter 0. A row therefore cannot start from the constant
// -1, though a negative valueStep is fine because only the row's first value is compared with the
// mark.
constexpr int8_t EXPRESSION = -1;

// Simple requests: actions first to first + count - 1 of a family send the code (plus codeStep for
// each later action) with parameter 0 as an integer expression, or with the constant value (plus
// valueStep for each later action).
struct ActionRow {
    int16_t first, count;
    Family family;
    int16_t code, codeStep;
    int8_t value, valueStep;
};
// Two readings of a row: {0, 8, CIRCULAR, 3345, 1, EXPRESSION, 0} makes action 3 send 3348 with
// its expression, and {91, 2, DRAGDROP, 4146, 0, 1, -1} makes action 91 send 4146 with 1 and
// action 92 send 4146 with 0. Numbers left out between the rows are the two choosing actions and
// those composite() handles, so a new gap needs a case there.
constexpr ActionRow ACTION_ROWS[] = {
    {0, 8, F::CIRCULAR, 3345, 1, EXPRESSION, 0},    {8, 4, F::CIRCULAR, 3353, 0, 0, 1},
    {12, 6, F::REGPOLYGON, 3445, 1, EXPRESSION, 0}, {18, 9, F::SINEWAVE, 3545, 1, EXPRESSION, 0},
    {27, 1, F::SINEWAVE, 3563, 0, 0, 0},            {28, 4, F::SINEWAVE, 3564, 0, 0, 1},
    {32, 7, F::ELLIPSE, 3645, 1, EXPRESSION, 0},    {39, 5, F::INVADERS, 3745, 1, EXPRESSION, 0},
    {44, 2, F::VECTOR, 3845, 1, EXPRESSION, 0},     {50, 1, F::VECTOR, 3850, 0, EXPRESSION, 0},
    {56, 3, F::VECTOR, 3854, 1, EXPRESSION, 0},     {62, 4, F::VECTOR, 3859, 1, EXPRESSION, 0},
    {69, 1, F::VECTOR, 3864, 0, EXPRESSION, 0},     {70, 4, F::PRESENTATION, 3945, 1, 0, 0},
    {76, 7, F::SPACESHIP, 0, 1, EXPRESSION, 0},     {83, 1, F::SPACESHIP, 7, 0, 0, 0},
    {84, 2, F::SPACESHIP, 10, 1, 0, 0},             {86, 5, F::DRAGDROP, 4145, 0, 0, 1},
    {91, 2, F::DRAGDROP, 4146, 0, 1, -1},           {93, 2, F::DRAGDROP, 4147, 0, 1, -1},
    {95, 2, F::DRAGDROP, 4148, 0, 1, -1},           {98, 4, F::DRAGDROP, 4149, 1, EXPRESSION, 0},
    {102, 2, F::DRAGDROP, 4153, 0, 1, -1},          {105, 4, F::DRAGDROP, 4154, 1, EXPRESSION, 0},
};

// Readings: expressions first to first + count - 1 ask the code (plus one for each later one) of the
// addressed object's movement; the answer is truncated for the integer families.
struct ReadingRow {
    int16_t first, count;
    Family family;
    int16_t code;
    bool real;
    int8_t fallback;  // the answer without an object
};
// Expression 42 falls in the row that starts at 40 with code 3865, so it asks 3867, the same code
// rotateTowards() reads the direction with. The gaps between rows are taken by COUNT_ROWS and by
// the switch in expression().
constexpr ReadingRow READING_ROWS[] = {
    {0, 8, F::CIRCULAR, 3354, false, 0}, {9, 6, F::REGPOLYGON, 3451, false, 0}, {16, 9, F::SINEWAVE, 3554, false, 0},
    {26, 7, F::ELLIPSE, 3652, false, 0}, {34, 5, F::INVADERS, 3750, false, 0},  {40, 10, F::VECTOR, 3865, true, 0},
    {61, 5, F::SPACESHIP, 12, false, -1}, {67, 8, F::DRAGDROP, 4158, false, 0},
};

// Counts of the objects on a family's movement.
struct CountRow {
    int16_t number;
    Family family;
    bool real;
};
constexpr CountRow COUNT_ROWS[] = {
    {8, F::CIRCULAR, false}, {15, F::REGPOLYGON, false}, {25, F::SINEWAVE, false}, {33, F::ELLIPSE, false},
    {39, F::INVADERS, false}, {51, F::VECTOR, true},     {54, F::PRESENTATION, false}, {66, F::SPACESHIP, false},
};

// Each action number's simple request, resolved from its row: the family, the code and where the
// value comes from (a constant, or the expression read after or before the object is looked up);
// the two actions that choose the current object (by object, by fixed value) and the composite
// actions (NONE) are named here too.
enum class Source : uint8_t { NONE, CONSTANT, EXPRESSION, EXPRESSION_FIRST, CHOOSE, CHOOSE_FIXED };
// Eight bytes, so that an action number finds its request with one scaled index.
struct alignas(8) Request {
    int16_t code = 0;
    int8_t value = 0;
    Family family = F::CIRCULAR;
    Source source = Source::NONE;
};
// Numbers that no row covers keep Source::NONE, which leads to composite(). As the table is a
// compile-time constant, a row that reached past ACTIONS would stop the build instead of writing
// out of bounds. Rows must not overlap, since a later one would silently replace an earlier one.
constexpr auto REQUESTS = [] {
    std::array<Request, CRunquandrel_movement_controller::ACTIONS> requests{};
    for (const ActionRow& row : ACTION_ROWS)
        for (int32_t k = 0; k < row.count; k++) {
            Request& r = requests[static_cast<size_t>(row.first + k)];
            r.code = static_cast<int16_t>(row.code + row.codeStep * k);
            r.family = row.family;
            if (row.value != EXPRESSION) {
                r.source = Source::CONSTANT;
                r.value = static_cast<int8_t>(row.value + row.valueStep * k);
            } else {
                // The drag-and-drop setters read their expression before looking at the object.
                r.source = row.family == F::DRAGDROP ? Source::EXPRESSION_FIRST : Source::EXPRESSION;
            }
        }
    // These two use only their source; the code and family stay at their defaults and are not
    // looked at.
    requests[74].source = Source::CHOOSE;
    requests[75].source = Source::CHOOSE_FIXED;
    return requests;
}();
constexpr Request NO_REQUEST{};

// Indexed by Family, so the order must match the enum exactly: a family added there needs its name
// at the same place here. Callers pass the address of an entry, which stays valid because the
// array is static.
constexpr std::u16string_view MODULE_NAMES[] = {
    u"quandrel-circular", u"quandrel-regpolygon", u"quandrel-sinewave",     u"quandrel-simple_ellipse",
    u"quandrel-invaders", u"quandrel-vector",     u"quandrel-presentation", u"spaceship",
    u"quandrel-dragdrop",
};

// Returns the first row whose range holds the number, or null when it falls in a gap. Both ends
// count as first to first + count - 1, so a row {9, 6} holds 9 to 14 and leaves 15 free.
template <typename Row>
const Row* rowOf(const Row* rows, size_t n, int32_t num) {
    for (size_t i = 0; i < n; i++)
        if (num >= rows[i].first && num < rows[i].first + rows[i].count) return &rows[i];
    return nullptr;
}

using motionexp::paramDouble;
using motionexp::paramInt;

// v + 0.5 truncated toward zero.
double halfUp(double v) { return truncToInt(v + 0.5); }

// The angle from point 1 to point 2 in degrees, 0 to just under 360 (frame y grows downwards).
double angleBetween(double x1, double y1, double x2, double y2) {
    // The y difference is taken as y1 - y2 so that up is positive. From (0, 0) to (0, 10),
    // straight down in the frame, atan2(-10, 0) gives about -1.5708, which is brought up to 4.7124
    // and returned as about 270 degrees.
    double a = std::atan2(y1 - y2, x2 - x1);
    if (a < 0) a += SHORT_TWO_PI;
    return a * DEG_PER_RAD;
}

}  // namespace

std::u16string_view CRunquandrel_movement_controller::moduleName(Family family) { return MODULE_NAMES[family]; }

// With a null family no module name is given, which is how the distance and angle expressions
// accept the current object whatever its family.
CObject* CRunquandrel_movement_controller::getCurrentObject(const Family* family) {
    return currentObject.get(rh, family != nullptr ? &MODULE_NAMES[*family] : nullptr);
}

int32_t CRunquandrel_movement_controller::enumerateRuntimeObjects(Family family) {
    return mvtcontrol::countMovingBy(ho, moduleName(family));
}

CObject* CRunquandrel_movement_controller::findObject(Family family) {
    return mvtcontrol::findMovingBy(ho, moduleName(family));
}

// Without a host the answer is 0, the same as a movement reading of 0, so callers cannot tell the
// two apart.
double CRunquandrel_movement_controller::call(CObject* o, int32_t code, double value) {
    return ho != nullptr ? ho->callMovement(o, code, value) : 0.0;
}

// The result runs from -pi to pi, not from 0. sendSpeeds() can take it as it is because sine and
// cosine repeat, while the callers that need degrees from 0 add a full turn to a negative result
// themselves.
double CRunquandrel_movement_controller::angleTo(CObject* o, double x, double y) {
    const double ox = objectX(o);  // x asked first, then y
    const double oy = objectY(o);
    return std::atan2(oy - y, x - ox);
}

void CRunquandrel_movement_controller::sendSpeeds(CObject* o, double angle, int32_t speed, int32_t codeX,
                                                  int32_t codeY) {
    // Each component is sent as a whole number: angle 0 with speed 10 sends 10 and 0. halfUp()
    // adds 0.5 before cutting the fraction, so 2.6 becomes 3 and -2.6 becomes -2.
    call(o, codeX, halfUp(speed * std::cos(angle)));
    call(o, codeY, halfUp(speed * std::sin(angle)));
}

// Turns the vector movement's direction by at most step degrees the shorter way. e is the
// clockwise distance to the target and f the counter-clockwise one; an exact half turn goes
// clockwise. From 10 toward 350 with step 5, e is -340 + 360 = 20 and f is 340, so 5 is sent. When
// the remaining distance is below the step, the turn ends on the target instead of passing it.
void CRunquandrel_movement_controller::rotateTowards(CObject* o, double target, int32_t step) {
    const double d = call(o, 3867, 0);
    double e = d - target;
    if (e < 0) e += 360;
    const double f = 360 - e;
    double turned = 0;
    if (e <= f)
        turned = e < step ? d - e : d - step;  // clockwise
    else
        turned = f < step ? d + f : d + step;  // counter-clockwise
    // Not brought back into 0 to 360: the movement takes any angle.
    call(o, 3850, truncToInt(turned));
}

// Handles the actions that need more than one parameter or request. The first switch finishes the
// two drag-and-drop actions and lets the vector ones through, so that these share one lookup of
// the object; without an object their parameters are not evaluated. The result tells whether the
// number is known, and the caller here ignores it.
bool CRunquandrel_movement_controller::composite(int32_t num, CActExtension* act) {
    const Family vector = VECTOR;
    switch (num) {
        case 46: case 47: case 48: case 49: case 51: case 52: case 53: case 54: case 55: case 59: case 60: case 61:
        case 66: case 67: case 68: break;
        case 97: {
            const Family dd = DRAGDROP;
            CObject* o = getCurrentObject(&dd);
            if (o == nullptr) return true;
            // The zone's corners become a position and a size: a zone from (10, 20) to (110, 70)
            // sends 10, 20, 100 and 50. Actions 98 to 101 send the same four codes one at a time.
            const CExtZone z = act->getParamZone(rh, 0);
            call(o, 4149, z.x1);
            call(o, 4150, z.y1);
            call(o, 4151, z.x2 - z.x1);
            call(o, 4152, z.y2 - z.y1);
            return true;
        }
        case 104: {
            // One integer carries two values. The low half is sent as 0 to 65535 and the high half
            // keeps its sign: 0x00020005 sends 5 and 2, and -65535 sends 1 and -1.
            const int32_t v = act->getParamExpression(rh, 0);
            const Family dd = DRAGDROP;
            CObject* o = getCurrentObject(&dd);
            if (o == nullptr) return true;
            call(o, 4154, static_cast<double>(static_cast<uint32_t>(v) & 0xFFFFu));
            call(o, 4155, v >> 16);
            return true;
        }
        // Only numbers outside 0 to 108 arrive here, since each number in that range without a
        // simple request has its own case above.
        default: return false;
    }
    CObject* o = getCurrentObject(&vector);
    if (o == nullptr) return true;
    const bool adding = num >= 59 && num <= 61;
    // Actions 59 to 61 compute the same components as 47 to 49 and differ only in the pair of
    // codes that receives them.
    const int32_t codeX = adding ? 3857 : 3848, codeY = adding ? 3858 : 3849;
    switch (num) {
        case 46: {
            // Both expressions are evaluated before either request is sent, so a second expression
            // that reads the object's position still sees the old one.
            const int32_t x = act->getParamExpression(rh, 0);
            const int32_t y = act->getParamExpression(rh, 1);
            call(o, 3845, x);
            call(o, 3846, y);
            break;
        }
        case 47: case 59: {
            const int32_t angle = act->getParamExpression(rh, 0);
            const int32_t speed = act->getParamExpression(rh, 1);
            sendSpeeds(o, angle * RAD_PER_DEG, speed, codeX, codeY);
            break;
        }
        case 48: case 60: {
            const double x = act->getParamExpDouble(rh, 0);
            const double y = act->getParamExpDouble(rh, 1);
            const int32_t speed = act->getParamExpression(rh, 2);
            sendSpeeds(o, angleTo(o, x, y), speed, codeX, codeY);
            break;
        }
        case 49: case 61: {
            CObject* target = act->getParamObject(rh, 0);
            // The speed expression is evaluated even when there is no target object; only the
            // sending depends on the target.
            const int32_t speed = act->getParamExpression(rh, 1);
            if (target != nullptr) sendSpeeds(o, angleTo(o, target->hoX, target->hoY), speed, codeX, codeY);
            break;
        }
        case 51: case 52: case 66: case 67: {
            double x = 0, y = 0;
            if (num == 51 || num == 66) {
                x = act->getParamExpDouble(rh, 0);
                y = act->getParamExpDouble(rh, 1);
            } else {
                CObject* target = act->getParamObject(rh, 0);
                if (target == nullptr) break;
                x = target->hoX, y = target->hoY;
            }
            // The angle is sent as whole degrees with the fraction cut off, so 89.9 becomes 89.
            // Actions 51 and 52 send it with 3850, the code rotateTowards() also uses, and 66 and
            // 67 with 3862.
            double a = angleTo(o, x, y);
            if (a < 0) a += SHORT_TWO_PI;
            call(o, num <= 52 ? 3850 : 3862, truncToInt(a * DEG_PER_RAD));
            break;
        }
        case 53: {
            const int32_t angle = act->getParamExpression(rh, 0);
            const int32_t step = act->getParamExpression(rh, 1);
            rotateTowards(o, angle % 360, step % 360);
            break;
        }
        case 54: case 55: {
            double x = 0, y = 0, step = 0;
            if (num == 54) {
                x = act->getParamExpDouble(rh, 0);
                y = act->getParamExpDouble(rh, 1);
                step = act->getParamExpDouble(rh, 2);
            } else {
                CObject* target = act->getParamObject(rh, 0);
                step = act->getParamExpDouble(rh, 1);
                if (target == nullptr) break;
                x = target->hoX, y = target->hoY;
            }
            // The target keeps its fraction, since only the final angle is truncated in
            // rotateTowards(). It is first brought into 0 to 360, because the distances there are
            // corrected by a single turn only.
            double target = angleTo(o, x, y) * DEG_PER_RAD;
            if (target < 0) target += 360;
            rotateTowards(o, target, truncToInt(step) % 360);
            break;
        }
        default: break;  // 68: the vector movement has no bounce coefficient to set
    }
    return true;
}

void CRunquandrel_movement_controller::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    // A number outside the table takes NO_REQUEST, whose source is NONE, so it passes through
    // otherAction() to composite() and ends there without effect.
    const Request& r = num >= 0 && num < ACTIONS ? REQUESTS[static_cast<size_t>(num)] : NO_REQUEST;
    if (r.source != Source::CONSTANT) return otherAction(num, act, r.code, r.family, static_cast<uint8_t>(r.source));
    // A constant's request: nothing runs between the test of the object and the request, and no
    // call is made but the movement's while the module test stands.
    CObject* o = currentObject.live(rh);
    if (o == nullptr) return;
    // The module test is run only when currentObject does not already know the outcome for this
    // object and module, which keeps a repeated constant action down to a lookup and the request.
    if (!currentObject.knows(o, &MODULE_NAMES[r.family])) return testThenRequest(o, r.code, r.family, r.value);
    // request() goes to the object's movement directly and drops the value when the object has
    // none.
    if (currentObject.answers()) request(o, r.code, r.value);
}

void CRunquandrel_movement_controller::testThenRequest(CObject* o, int32_t code, uint8_t family, int32_t value) {
    currentObject.test(o, &MODULE_NAMES[family]);
    if (currentObject.answers()) request(o, code, value);
}

void CRunquandrel_movement_controller::otherAction(int32_t num, CActExtension* act, int32_t code, uint8_t family,
                                                   uint8_t source) {
    switch (static_cast<Source>(source)) {
        case Source::CHOOSE: currentObject.choose(act->getParamObject(rh, 0)); return;
        // The object in the slot the value names, whichever it is now.
        case Source::CHOOSE_FIXED: currentObject.choose(rh->getObjectFromFixed(act->getParamExpression(rh, 0))); return;
        // The expression is evaluated even when no object is found, so its side effects happen
        // either way. In the EXPRESSION case below, a missing object ends the action before the
        // expression is read.
        case Source::EXPRESSION_FIRST: {
            const int32_t value = act->getParamExpression(rh, 0);
            if (CObject* o = currentObject.get(rh, &MODULE_NAMES[family])) request(o, code, value);
            return;
        }
        case Source::EXPRESSION: {
            CObject* o = currentObject.get(rh, &MODULE_NAMES[family]);
            if (o == nullptr) return;
            const int32_t value = act->getParamExpression(rh, 0);
            // Asked after the expression, the object's movement is tested again.
            if (mvtcontrol::movesByExtension(o)) request(o, code, value);
            return;
        }
        default: composite(num, act); return;
    }
}

CObject* CRunquandrel_movement_controller::addressed(int32_t param, const Family* family) {
    // A fixed value other than 0 bypasses the current object and the family test, so the caller
    // may get an object on another movement, or null.
    if (param != 0) return rh->getObjectFromFixed(param);
    return getCurrentObject(family);
}

CValue* CRunquandrel_movement_controller::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    if (const ReadingRow* row = rowOf(READING_ROWS, std::size(READING_ROWS), num)) {
        // The parameter is taken from the host before any lookup; 0 stands for the current object.
        CObject* o = addressed(paramInt(ho), &row->family);
        const int32_t code = row->code + (num - row->first);
        if (row->real) return rh->getTempDouble(o != nullptr ? call(o, code, 0) : row->fallback);
        return rh->getTempValue(o != nullptr ? truncToInt(call(o, code, 0)) : row->fallback);
    }
    for (const CountRow& c : COUNT_ROWS) {
        if (c.number != num) continue;
        const int32_t n = enumerateRuntimeObjects(c.family);
        return c.real ? rh->getTempDouble(n) : rh->getTempValue(n);
    }
    switch (num) {
        case 52: case 53: {
            // Every presentation object shares one presentation: the first one answers.
            CObject* o = findObject(PRESENTATION);
            return rh->getTempValue(o != nullptr ? truncToInt(call(o, num == 52 ? 3949 : 3950, 0)) : -1);
        }
        case 55: case 57: {
            // Both parameters are read before either object is looked up, so the second one is
            // consumed even when the first names nothing. A missing object gives -1 for the
            // distance and for the angle.
            const int32_t p1 = paramInt(ho);
            const int32_t p2 = paramInt(ho);
            CObject* a = addressed(p1, nullptr);
            CObject* b = addressed(p2, nullptr);
            if (a == nullptr || b == nullptr) return rh->getTempDouble(-1.0);
            if (num == 57) return rh->getTempDouble(angleBetween(a->hoX, a->hoY, b->hoX, b->hoY));
            // The subtraction is done in double, so positions far apart cannot overflow an
            // integer.
            const double dx = static_cast<double>(a->hoX) - b->hoX, dy = static_cast<double>(a->hoY) - b->hoY;
            return rh->getTempDouble(std::sqrt(dx * dx + dy * dy));
        }
        case 56: case 58: {
            // Each initializer finishes before the next begins, which fixes the reading order as
            // x1, y1, x2, y2. As arguments of one call the reads could run in any order and mix up
            // the coordinates.
            const double x1 = paramDouble(ho), y1 = paramDouble(ho);
            const double x2 = paramDouble(ho), y2 = paramDouble(ho);
            if (num == 58) return rh->getTempDouble(angleBetween(x1, y1, x2, y2));
            return rh->getTempDouble(std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)));
        }
        case 59: {
            // The remainder keeps the dividend's sign.
            const int32_t a = paramInt(ho);
            // Degrees to the nearest of 32 directions, 11.25 degrees each, with half a direction
            // added before truncation: 90 gives 95.625 / 11.25 = 8.5, hence 8, and 355 gives
            // 32.05, hence 32, which wraps to 0.
            return rh->getTempValue(truncToInt((a + 5.625) / 11.25) % 32);
        }
        case 60: return rh->getTempDouble((paramInt(ho) % 32) * 11.25);
        default: return rh->getTempValue(0);  // 50 (no bounce coefficient to read) and numbers from 75
    }
}

void CRunquandrel_movement_controller::dumpFields(DumpSink& sink) {
    sink.boolean("hasCurrent", currentObject.isSet());
    sink.integer("current", currentObject.isSet() ? currentObject.fixed() : 0);
}

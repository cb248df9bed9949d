/*
 * Does direction and distance arithmetic for events and ranks listed objects by their distance
 * from a point. Directions are steps of a full turn cut into NumDir parts, so changing NumDir
 * changes the meaning of direction values already handed out. Actions 1 and 2 pass objects to
 * list(), which fills Distance and FFixed side by side; nthNearest() later answers an index valid
 * for both. Action 2 measures from the point action 1 stored last.
 */
#include "Motion/CRunAdvDir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CObject.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "MotionExpParams.h"
#include "Helpers.h"
#include "MotionText.h"

namespace {

constexpr double PI = 3.141592653589793;

using motionexp::paramInt;

// The x and y stored in a position parameter, as they stand (a parent object is not resolved); 0
// for a parameter too short to hold them.
struct StoredPoint {
    double x = 0, y = 0;
};
StoredPoint storedPoint(tagEVP p) {
    constexpr int POS_X = 4, POS_Y = 6;  // in the position record, which starts the parameter's data
    // The y is the last value needed, two bytes at offset 6, so 8 bytes are enough.
    if (!p || p.dataSize() < POS_Y + 2) return {};
    return {static_cast<double>(p.readShort(POS_X)), static_cast<double>(p.readShort(POS_Y))};
}

double distanceOf(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2, dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

int64_t absolute(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

bool CRunAdvDir::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    // A missing or short block holds an empty field: 0, stored as 1.
    int32_t n = 0;
    if (file != nullptr && file->remaining() >= BLOCK_SIZE) {
        file->setUnicode(false);
        file->skipBytes(TEXT_OFFSET);
        uint8_t text[TEXT_SIZE] = {};
        file->readACharBuffer(text, TEXT_SIZE);
        // A text filling all 32 bytes has no closing zero; the search then ends at the buffer's
        // end and the whole field is read.
        const uint8_t* end = std::find(text, text + TEXT_SIZE, uint8_t{0});
        n = motiontext::readNumber(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(end - text)));
    }
    setNumDir(n);
    return true;
}

float CRunAdvDir::exactDirection(double x1, double y1, double x2, double y2) const {
    const double a = std::atan2(y2 - y1, x2 - x1);
    // Dividing by -360 turns the angle round, since y grows downwards. With 32 directions, a point
    // straight above is at -90 degrees and gives 8; one straight below gives -8, brought to 24 by
    // the loop.
    float f = static_cast<float>(a * 180 / PI / -360 * NumDir);
    // f lies within half a turn of 0, so each loop runs at most once.
    const auto n = static_cast<float>(NumDir);
    while (f >= n) f -= n;
    while (f < 0) f += n;
    return f;
}

int64_t CRunAdvDir::wrapped(int64_t v) const {
    // The remainder takes the sign of v: with 32 directions -3 leaves -3, which becomes 29.
    const int64_t r = v % NumDir;
    return r < 0 ? r + NumDir : r;
}

// Turns c towards t by s steps the shorter way round. With 32 directions, c = 2, t = 30 and s = 3,
// the difference is -28, so c goes down to -1 and is answered as 31. A negative s aims at the
// direction opposite t instead.
int64_t CRunAdvDir::rotate(int64_t c, int64_t t, int64_t s) const {
    const int64_t n = NumDir;
    if (s < 0) {
        // Turning away from the target.
        s = -s;
        t += n / 2;
    }
    t = wrapped(t);  // the current direction is not brought into range
    // A target within one step, also across the 0 point, is answered itself, so the turn does not
    // overshoot and swing about it.
    if (absolute(c - t) <= s || absolute(c - t - n) <= s || absolute(c - t + n) <= s) return t;
    // These tests read c after an earlier one may have changed it. Still just one of them acts,
    // because the gap is larger than s here and a step cannot carry c past t into another case.
    if (c - t >= 0 && c - t < n / 2) c -= s;
    if (c - t >= n / 2) c += s;
    if (c - t > -n / 2 && c - t <= 0) c += s;
    if (c - t <= -n / 2) c -= s;
    return wrapped(c);
}

int64_t CRunAdvDir::dirDiffAbs(int64_t a, int64_t b) const {
    const int64_t d = a - b;
    // For 1 and 31 of 32 directions the difference is -30, and adding a turn gives 2. One turn
    // either way is tried, which is enough while a and b are at most one and a half turns apart.
    return std::min({absolute(d), absolute(d - NumDir), absolute(d + NumDir)});
}

int64_t CRunAdvDir::dirDiff(int64_t a, int64_t b) const {
    const int64_t d = a - b;
    int64_t best = d;
    // The strict comparison leaves an exact half turn with the sign of a - b: 16 stays 16 and -16
    // stays -16. Otherwise the sign tells the shorter way from b to a: 1 and 31 give 2, 31 and 1
    // give -2.
    if (absolute(d - NumDir) < absolute(best)) best = d - NumDir;
    if (absolute(d + NumDir) < absolute(best)) best = d + NumDir;
    return best;
}

int32_t CRunAdvDir::nthNearest(int32_t n) {
    const int32_t count = CurrentObject;
    if (count <= 0) return -1;
    if (n < 0 || n >= count) n = count - 1;
    // In the order of distance, then of listing.
    if (n == 0) {
        int32_t best = 0;
        float nearest = Distance[0];
        for (int32_t i = 1; i < count; i++) {
            // The strict comparison keeps the earlier listed of two equal distances, matching the
            // order of the pairs below.
            const float d = Distance[static_cast<size_t>(i)];
            if (d < nearest) {
                nearest = d;
                best = i;
            }
        }
        return best;
    }
    order.clear();
    for (int32_t i = 0; i < count; i++) order.emplace_back(Distance[static_cast<size_t>(i)], i);
    // Only the n-th place is needed, so the list is not fully sorted. Pairs compare by distance,
    // then by listing index, which settles ties.
    std::nth_element(order.begin(), order.begin() + n, order.end());
    return order[static_cast<size_t>(n)].second;
}

void CRunAdvDir::list(CObject* ho, double px, double py) {
    // A full count stops the listing before the increment below could overflow.
    if (CurrentObject == std::numeric_limits<int32_t>::max()) return;
    const auto at = static_cast<size_t>(CurrentObject);
    if (Distance.size() <= at) Distance.resize(at + 1, 0.0f);
    if (FFixed.size() <= at) FFixed.resize(at + 1, 0);
    // The distance is that of the moment of listing; an object that moves later keeps its old rank
    // until it is listed again.
    Distance[at] = static_cast<float>(distanceOf(px, py, ho->hoX, ho->hoY));
    FFixed[at] = ho->fixedValue();
    CurrentObject++;
}

bool CRunAdvDir::condition(int32_t num, CCndExtension* cnd) {
    if (cnd == nullptr || rh == nullptr) return false;
    switch (num) {
        case CND_COMP_DIST: {
            StoredPoint a = storedPoint(cnd->getParamPosition(rh, 0)), b = storedPoint(cnd->getParamPosition(rh, 1));
            int32_t distance = cnd->getParamExpression(rh, 2);
            return doubleToIntSaturated(distanceOf(a.x, a.y, b.x, b.y)) <= distance;
        }
        case CND_COMP_DIR: {
            StoredPoint a = storedPoint(cnd->getParamPosition(rh, 0)), b = storedPoint(cnd->getParamPosition(rh, 1));
            int64_t given = wrapped(cnd->getParamExpression(rh, 2));
            int32_t tolerance = cnd->getParamExpression(rh, 3);
            const double angle = std::atan2(b.y - a.y, b.x - a.x);
            // The angle gives a value from minus half a turn to half a turn, so it is wrapped like
            // the given direction before the two are compared.
            int64_t h = wrapped(doubleToIntSaturated(angle * 180 / PI / -360 * NumDir));
            // The comparison is strict: a tolerance of 1 accepts the same direction alone, and 0
            // accepts none.
            return dirDiffAbs(given, h) < tolerance;
        }
        default: return false;
    }
}

void CRunAdvDir::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case ACT_SET_NUM_DIR: setNumDir(act->getParamExpression(rh, 0)); break;
        case ACT_GET_OBJECTS: {
            // The position is read first: the object read after it decides whether the action
            // runs again for the next selected object, so one action lists the whole selection.
            bool placed = false;
            uint32_t point = act->getParamPosition(rh, 1, &placed);
            CObject* ho = act->getParamObject(rh, 0);
            // A position relative to a type without an instance gives no point: nothing is listed.
            if (ho == nullptr || !placed) return;
            // The first listing in a new loop starts the list afresh; further ones with the same
            // loop counter add to it.
            if (static_cast<double>(rh->rh4EventCount) != EventCount) {
                CurrentObject = 0;
                EventCount = rh->rh4EventCount;
            }
            LastX = static_cast<int16_t>(point & 0xFFFF);
            LastY = static_cast<int16_t>(point >> 16);
            // This listing measures from the halves taken unsigned; action 2 from the signed ones.
            list(ho, static_cast<double>(point & 0xFFFF), static_cast<double>(point >> 16));
            break;
        }
        case ACT_ADD_OBJECTS:
            // The loop counter is not looked at here, so the object joins whatever is listed, even
            // from an earlier loop.
            if (CObject* ho = act->getParamObject(rh, 0)) list(ho, LastX, LastY);
            break;
        case ACT_RESET: CurrentObject = 0; break;
        default: break;
    }
}

CValue* CRunAdvDir::expression(int32_t num) {
    if (ho == nullptr || rh == nullptr) return nullptr;
    switch (num) {
        case EXP_NUM_DIR: return rh->getTempValue(NumDir);
        case EXP_DIRECTION:
        case EXP_DISTANCE:
        case EXP_LONG_DIR:
        case EXP_LONG_DIST: {
            // The declarations are worked out from left to right, which keeps the parameters in
            // order; as arguments of one call their order would be open.
            const double x1 = paramInt(ho), y1 = paramInt(ho), x2 = paramInt(ho), y2 = paramInt(ho);
            if (num == EXP_DIRECTION) return rh->getTempDouble(exactDirection(x1, y1, x2, y2));
            const auto distance = static_cast<float>(distanceOf(x1, y1, x2, y2));
            if (num == EXP_DISTANCE) return rh->getTempDouble(distance);
            if (num == EXP_LONG_DIST) return rh->getTempValue(doubleToIntSaturated(distance));
            // The added half makes the whole part the nearest direction: with 32 directions 31.7
            // becomes 32.2 and wraps to about 0.2, so direction 0. The fraction itself stays in
            // the answer.
            float f = exactDirection(x1, y1, x2, y2) + 0.5f;
            const auto n = static_cast<float>(NumDir);
            while (f >= n) f -= n;
            while (f < 0) f += n;
            return rh->getTempDouble(f);
        }
        case EXP_ROTATE: {
            int32_t c = paramInt(ho), t = paramInt(ho), s = paramInt(ho);
            return rh->getTempValue(saturate32(rotate(c, t, s)));
        }
        case EXP_DIR_DIFF_ABS:
        case EXP_DIR_DIFF: {
            int32_t a = paramInt(ho), b = paramInt(ho);
            return rh->getTempValue(saturate32(num == EXP_DIR_DIFF ? dirDiff(a, b) : dirDiffAbs(a, b)));
        }
        case EXP_GET_FIXED_OBJ:
        case EXP_GET_DIST_OBJ: {
            int32_t at = nthNearest(paramInt(ho));
            // An empty list answers 0 for both the fixed value and the distance.
            if (at < 0) return rh->getTempValue(0);
            const auto i = static_cast<size_t>(at);
            // The listed object is not looked up: one destroyed since is still answered.
            return rh->getTempValue(num == EXP_GET_FIXED_OBJ ? FFixed[i] : doubleToIntSaturated(Distance[i]));
        }
        case EXP_X_MOV:
        case EXP_Y_MOV: {
            int64_t direction = paramInt(ho), length = paramInt(ho);
            // The division drops the fraction: direction 1 of 32 is 11 degrees, not 11.25. The
            // 64-bit product cannot overflow.
            const int64_t g = direction * 360 / NumDir;  // whole degrees
            // The minus sign makes directions above the horizontal give a negative y: direction 8
            // of 32 is 90 degrees, and a length of 10 gives -10.
            const auto angle = static_cast<float>(static_cast<double>(g) * -PI * 2 / 360);
            if (num == EXP_X_MOV) {
                // The cosine of a rounded angle is not exactly 0 at a quarter turn, so these cases
                // answer 0 outright; the sine below does the same at 0 and 180.
                if (g == 90 || g == 270) return rh->getTempValue(0);
                return rh->getTempValue(doubleToIntSaturated(static_cast<float>(length * std::cos(static_cast<double>(angle)))));
            }
            if (g == 0 || g == 180) return rh->getTempDouble(0.0);
            return rh->getTempDouble(static_cast<float>(length * std::sin(static_cast<double>(angle))));
        }
        case EXP_DIR_BASE: {
            int64_t direction = paramInt(ho), base = paramInt(ho);
            // Converts a direction to another count per turn: 8 of 32 in base 360 is 90. The
            // division is whole, so 1 of 32 in base 8 gives 0.
            return rh->getTempDouble(static_cast<float>(direction * base / NumDir));
        }
        default: return nullptr;
    }
}

void CRunAdvDir::dumpFields(DumpSink& sink) {
    sink.integer("directions", NumDir);
    sink.integer("listed", CurrentObject);
}

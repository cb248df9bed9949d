/*
 * Moves a bound object along a journey, which is a list of node indexes into a network of
 * connected nodes. Actions edit the network and the journey and start the travel; handleRunObject
 * and the forced steps both go through step, which adds to distance, crosses nodes and works out
 * x, y and angle. Entry 0 of the journey is the node being left and entry 1 the one approached, so
 * a reached node shows as the front entry being erased. distance and totaldist describe that leg
 * alone, and lookUpLeg has to renew totaldist before travel on a new pair. Node numbers are
 * one-based in actions, conditions and expressions but zero-based in storage, hence the many n - 1
 * and + 1.
 */
#include "Boards/CRunAdvPathMov.h"

#include "Boards/BoardBytes.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CCreateObjectInfo.h"
#include "CExtension.h"
#include "CFile.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"

namespace {

// Little-endian and signed: the bytes FE FF give -2.
int16_t readI16(const uint8_t* b) {
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

// A float truncated toward zero into 32 bits, saturated; 0 for NaN.
int32_t truncatedToInt(double v) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it
    // and for values out of range.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A double held as a float: a value past the float's range becomes its largest.
float toPathFloat(double v) {
    // The range is tested first because converting a double beyond the float's range is undefined.
    // NaN passes through, so callers sift it out beforehand.
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// The 32-direction value (counter-clockwise from right) of a bearing (clockwise from up).
int32_t directionOf(int32_t angle) {
    // Adding 180 before dividing by 360 rounds to the nearest of 32 steps. Bearing 90 (right)
    // gives q = 3060 / 360 = 8 and direction 0; bearing 0 (up) gives q = 0 and 8; bearing 180
    // (down) gives q = 16 and 40 - 16 = 24. The product is taken in 64 bits so that a large angle
    // cannot overflow.
    const int32_t q = static_cast<int32_t>((static_cast<int64_t>(angle) * 32 + 180) / 360);
    return q <= 8 ? 8 - q : 40 - q;
}

}  // namespace

bool CRunAdvPathMov::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t) {
    // Zero-filled, so a short or absent file leaves the remaining settings at 0 and the flags off.
    uint8_t b[BLOCK_SIZE] = {};
    if (file != nullptr) file->setUnicode(false);
    for (int32_t i = 0; file != nullptr && i < BLOCK_SIZE && file->has(1); i++) b[i] = file->readAByte();
    if (ho != nullptr) {
        ho->placeAtCreation(cob);
        ho->hoImgWidth = readI16(b + 4);
        ho->hoImgHeight = readI16(b + 6);
    }
    // The speed is stored in hundredths: 250 becomes 2.5 per step.
    speed = static_cast<float>(boardbytes::readI32(b + 8)) / 100.0f;
    xoffset = boardbytes::readI32(b + 12);
    yoffset = boardbytes::readI32(b + 16);
    ChangeX = b[20] == 1;
    ChangeY = b[21] == 1;
    ChangeDirection = b[22] == 1;
    enableautostep = b[23] == 1;
    // ho is tested when the event is raised, not when the function is set up. The lambda holds
    // this, so it must not outlive the object.
    raise = [this](int32_t event) {
        if (ho != nullptr) ho->generateEvent(event, ho->getEventParam());
    };
    return true;
}

// The object is kept as a fixed value and looked up again at each use, so no pointer to it is held
// between steps. Null when none was bound or the lookup finds none.
CObject* CRunAdvPathMov::movedObject() const {
    return hasObject && rh != nullptr ? rh->getLiveObjectFromFixed(objectFixed) : nullptr;
}

// Writes x and y to the bound object, each only if its flag allows it. Arrivals at a node pass
// false, because angle is worked out only partway along a leg.
void CRunAdvPathMov::place(bool withDirection) {
    CObject* o = movedObject();
    if (o == nullptr) return;
    if (ChangeX) o->hoX = x;
    if (ChangeY) o->hoY = y;
    if (o->roc) {
        if (withDirection && ChangeDirection) o->roc->rcDir = direction();
        o->roc->rcChanged = 1;
    }
}

// Ends the travel but keeps the journey and the position. It raises nothing itself; callers that
// want EV_STOPPED heard raise it afterwards.
void CRunAdvPathMov::stop() {
    ismoving = false;
    muststop = false;
    distance = 0;
    totaldist = 0;
}

// The connection of the current leg (entry 0 to entry 1): its length, or a silent stop.
bool CRunAdvPathMov::lookUpLeg() {
    const auto& j = network.journey;
    const AdvPathMovConnect* c = j.size() >= 2 ? network.connection(j[0], j[1]) : nullptr;
    if (c == nullptr) {
        stop();
        return false;
    }
    totaldist = c->Distance;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Network and journey

void CRunAdvPathMov::removePathNode(int32_t n) {
    // The journey stores node indexes, so a node may go only while no journey refers to any.
    if (distance != 0 || !network.journey.empty()) return;
    network.removeNode(n - 1);
}

void CRunAdvPathMov::addNodeJourney(int32_t n) {
    auto& j = network.journey;
    // Widened before subtracting so that the lowest int cannot overflow. A node equal to the last
    // entry is not added again, which would make a leg from a node to itself.
    if (!network.isNode(static_cast<int64_t>(n) - 1) || (!j.empty() && j.back() == n - 1)) return;
    j.push_back(n - 1);
}

// An index at or past the end appends and a negative one inserts at the front. Unlike
// addNodeJourney, it accepts a node equal to its neighbour.
void CRunAdvPathMov::insertNodeJourney(int32_t n, int32_t i) {
    auto& j = network.journey;
    if (!network.isNode(static_cast<int64_t>(n) - 1)) return;
    if (i >= static_cast<int64_t>(j.size())) {
        j.push_back(n - 1);
        return;
    }
    j.insert(j.begin() + (i < 0 ? 0 : i), n - 1);
}

void CRunAdvPathMov::deleteNodeJourney(int32_t i) {
    auto& j = network.journey;
    // Refused partway along a leg, where removing an entry could change the pair that distance is
    // measured on.
    if (i < 0 || i >= static_cast<int64_t>(j.size()) || distance != 0) return;
    j.erase(j.begin() + i);
}

void CRunAdvPathMov::clearPath(int32_t mode) {
    auto& j = network.journey;
    if (j.size() <= 1) {
        distance = 0;
        totaldist = 0;
        ismoving = false;
        return;
    }
    // Mode 1 drops what lies ahead: at a node only that node stays, while partway along a leg both
    // its ends stay so that the object can still arrive. Mode 0 drops everything and halts at
    // once; other modes change nothing.
    if (mode == 1) {
        if (distance == 0) {
            j.resize(1);
            totaldist = 0;
        } else {
            j.resize(2);
        }
    } else if (mode == 0) {
        j.clear();
        distance = 0;
        totaldist = 0;
        ismoving = false;
    }
}

void CRunAdvPathMov::clearJourney() {
    // The nodes go as well as the journey, whose entries would otherwise index an empty list.
    network.nodes.clear();
    network.journey.clear();
    ismoving = false;
}

void CRunAdvPathMov::findJourney(int32_t n) {
    auto& j = network.journey;
    if (n < 1 || !network.isNode(static_cast<int64_t>(n) - 1) || j.empty()) return;
    const std::vector<int32_t> route = network.findRoute(j.back(), n - 1);
    // The route starts with the node the journey already ends on, so its first entry is skipped. A
    // route of one entry or none adds nothing.
    if (route.size() > 1) j.insert(j.end(), route.begin() + 1, route.end());
}

// ---------------------------------------------------------------------------------------------
// Travel

void CRunAdvPathMov::movementStart() {
    const auto& j = network.journey;
    if (j.empty()) return;
    if (j.size() == 1) {
        stop();
        return;
    }
    // distance is left as it is, so a start after action 13 resumes partway along the leg.
    // ismoving is set before lookUpLeg because a missing connection must be able to clear it
    // again.
    ismoving = true;
    muststop = false;
    lookUpLeg();
}

void CRunAdvPathMov::setSpeed(double v) {
    if (v > 0) speed = toPathFloat(v);
}

void CRunAdvPathMov::setObject(CObject* o) {
    if (o == nullptr) return;
    hasObject = true;
    objectFixed = o->fixedValue();
}

void CRunAdvPathMov::forceMoveSteps(double d) {
    // Written as a negation so that NaN is refused too.
    if (!(d > 0)) return;
    const float former = speed;
    // Events raised during the step read d as the speed; the former value returns afterwards.
    speed = toPathFloat(d);
    step(speed, false);
    speed = former;
}

int32_t CRunAdvPathMov::handleRunObject() {
    step(speed, true);
    return 0;
}

void CRunAdvPathMov::step(float d, bool automatic) {
    auto& j = network.journey;
    // Gives null for a missing entry or a node no longer in the network, so a journey with stale
    // indexes is not followed out of bounds.
    auto nodeAt = [&](size_t i) -> const AdvPathMovPoints* {
        return i < j.size() && network.isNode(j[i]) ? &network.nodes[static_cast<size_t>(j[i])] : nullptr;
    };
    if (j.size() == 1) {
        if (const AdvPathMovPoints* p = nodeAt(0)) {
            x = p->X;
            y = p->Y;
        }
        place(false);
    }
    // A journey cut below two entries during the last leg leaves nothing to travel to.
    if (ismoving && j.size() < 2) {
        stop();
        if (raise) raise(EV_STOPPED);
        return;
    }
    // With automatic stepping off, only forced steps advance the distance.
    if (ismoving && (!automatic || enableautostep)) distance += d;
    // One step may cross several nodes. With legs of 20 and 25 and a distance of 30, the first
    // node is passed, 30 - 20 = 10 is carried over, and the object ends 10 / 25 = 0.4 along the
    // second leg.
    while (ismoving && distance >= totaldist) {
        if (j.size() < 2) {
            stop();
            if (raise) raise(EV_STOPPED);
            break;
        }
        j.erase(j.begin());
        if (const AdvPathMovPoints* p = nodeAt(0)) {
            // Added as unsigned so that an overflow wraps instead of being undefined.
            x = static_cast<int32_t>(static_cast<uint32_t>(p->X) + static_cast<uint32_t>(xoffset));
            y = static_cast<int32_t>(static_cast<uint32_t>(p->Y) + static_cast<uint32_t>(yoffset));
        }
        place(false);
        if (raise) raise(EV_REACHED);
        // Tested after EV_REACHED, so a stop requested by that event takes effect at this very
        // node.
        if (j.size() < 2 || muststop) {
            stop();
            if (raise) raise(EV_STOPPED);
        }
        if (ismoving) {
            // The old length must be subtracted before lookUpLeg replaces it. If the new pair has
            // no connection, lookUpLeg ends the travel without EV_STOPPED.
            distance -= totaldist;
            lookUpLeg();
        }
    }
    // Fetched after the loop, since events raised there could change the nodes and leave earlier
    // pointers invalid.
    const AdvPathMovPoints *a = nodeAt(0), *b = nodeAt(1);
    // At distance 0 the object is exactly on a node and already placed; a zero length would divide
    // by zero below.
    if (!ismoving || distance == 0 || totaldist == 0 || a == nullptr || b == nullptr) return;
    const double dx = static_cast<double>(b->X) - a->X, dy = static_cast<double>(b->Y) - a->Y;
    // Turns the leg into a bearing clockwise from up, with y growing downwards: dx = 10, dy = 0
    // gives -90 + 180 = 90, and dx = 0, dy = -10 gives -180 + 180 = 0.
    angle = truncatedToInt(static_cast<float>(std::atan2(dx, dy) / -std::numbers::pi * 180.0) + 180.0f);
    // The share is taken of the connection's stored Distance, not of the length on screen. A
    // Distance of 50 between nodes 100 apart therefore moves the object 2 units for each unit of
    // distance.
    const float r = distance / totaldist;
    x = truncatedToInt(static_cast<float>(a->X) + static_cast<float>(dx) * r + static_cast<float>(xoffset));
    y = truncatedToInt(static_cast<float>(a->Y) + static_cast<float>(dy) * r + static_cast<float>(yoffset));
    place(true);
}

int32_t CRunAdvPathMov::speedFactor(int32_t a, int32_t b) const {
    if (!network.isNode(static_cast<int64_t>(a) - 1) || !network.isNode(static_cast<int64_t>(b) - 1)) return 0;
    const AdvPathMovConnect* c = network.connection(a - 1, b - 1);
    if (c == nullptr) return 0;
    const float l = network.nodeLength(a - 1, b - 1);
    // Truncated, so 150 over a Distance of 100 gives 1. A Distance of 0 gives infinity, which
    // saturates to the largest int.
    return l == 0 ? 1 : truncatedToInt(static_cast<double>(l) / c->Distance);
}

int32_t CRunAdvPathMov::direction() const { return directionOf(angle); }

// Gives the one-based number of the nearest node strictly inside the radius, or 0 for none. Around
// (0, 0) a node at (3, 4) is missed with radius 5 (25 >= 25) and found with 6. On a tie the lower
// number wins.
int32_t CRunAdvPathMov::findNode(int32_t px, int32_t py, int32_t radius) const {
    const __int128 limit = static_cast<__int128>(radius) * radius;
    int32_t best = 0;
    __int128 bestSq = 0;
    for (size_t i = 0; i < network.nodes.size(); i++) {
        // Differences of two ints can reach about 2^32, so the sum of their squares would not fit
        // in 64 bits.
        const __int128 dx = static_cast<int64_t>(network.nodes[i].X) - px, dy = static_cast<int64_t>(network.nodes[i].Y) - py;
        const __int128 sq = dx * dx + dy * dy;
        if (sq >= limit || (best != 0 && sq >= bestSq)) continue;
        best = static_cast<int32_t>(i + 1);
        bestSq = sq;
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool CRunAdvPathMov::condition(int32_t num, CCndExtension* cnd) {
    switch (num) {
        case 0: return ismoving;
        case 1: {
            if (cnd == nullptr || rh == nullptr) return false;
            const int32_t a = cnd->getParamExpression(rh, 0), b = cnd->getParamExpression(rh, 1);
            return network.isNode(static_cast<int64_t>(b) - 1) && network.connection(a - 1, b - 1) != nullptr;
        }
        case 2: return muststop;
        case 3:
        case 4: return true;
        default: return false;
    }
}

void CRunAdvPathMov::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    auto p = [&](int32_t n) { return act->getParamExpression(rh, n); };
    auto real = [&](int32_t n) { return act->getParamExpDouble(rh, n); };
    switch (num) {
        case 0: {
            // Read into locals first, because C++ leaves the evaluation order of call arguments
            // open; the other cases with several parameters do the same.
            const int32_t px = p(0), py = p(1);
            network.addNode(px, py);
            return;
        }
        case 1: removePathNode(p(0)); return;
        case 2: clearPath(p(0)); return;
        case 3: {
            const int32_t a = p(0), b = p(1);
            const double s = real(2);
            network.connect(a - 1, b - 1, s);
            return;
        }
        case 4: addNodeJourney(p(0)); return;
        case 5: {
            const int32_t n = p(0), i = p(1);
            insertNodeJourney(n, i);
            return;
        }
        case 6:
            // Allowed even partway along a leg; step then stops the travel if fewer than two
            // entries remain.
            if (!network.journey.empty()) network.journey.pop_back();
            return;
        case 7: deleteNodeJourney(p(0)); return;
        case 8: findJourney(p(0)); return;
        case 11: movementStart(); return;
        // Travel goes on to the next node and ends there, whereas action 13 halts on the spot and
        // keeps the distance covered.
        case 12: muststop = true; return;
        case 13: ismoving = false; return;
        case 14: setSpeed(real(0)); return;
        case 15: setObject(act->getParamObject(rh, 0)); return;
        case 16: xoffset = p(0); return;
        case 17: yoffset = p(0); return;
        case 18:
        case 19: enableautostep = true; return;
        case 20: forceMoveSteps(real(0)); return;
        case 21:
        case 22: {
            const int32_t n = p(0), v = p(1);
            if (!network.isNode(static_cast<int64_t>(n) - 1)) return;
            const AdvPathMovPoints& node = network.nodes[static_cast<size_t>(n - 1)];
            network.moveNode(n - 1, num == 21 ? v : node.X, num == 22 ? v : node.Y);
            return;
        }
        case 23: {
            const int32_t a = p(0), b = p(1);
            network.disconnect(a - 1, b - 1);
            return;
        }
        case 24: clearJourney(); return;
        case 25:
        case 26:
        case 27: {
            const int32_t v = p(0);
            // Values other than 0 and 1 leave the flag as it was.
            if (v != 0 && v != 1) return;
            (num == 25 ? ChangeX : num == 26 ? ChangeY : ChangeDirection) = v == 1;
            return;
        }
        default: return;
    }
}

CValue* CRunAdvPathMov::expression(int32_t num) {
    // answer uses ho without testing it, so this check has to come first.
    if (rh == nullptr || ho == nullptr) return nullptr;
    return rh->getTempValue(answer(num));
}

int32_t CRunAdvPathMov::answer(int32_t num) {
    // Each call fetches a further parameter, so a case must call it in parameter order and once
    // per parameter.
    auto arg = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getInt() : 0;
    };
    const auto& nodes = network.nodes;
    const auto& j = network.journey;
    auto node = [&](int32_t n) -> const AdvPathMovPoints* {
        return network.isNode(static_cast<int64_t>(n) - 1) ? &nodes[static_cast<size_t>(n - 1)] : nullptr;
    };
    switch (num) {
        case 0: {
            const int32_t px = arg(), py = arg(), r = arg();
            return findNode(px, py, r);
        }
        case 1: return static_cast<int32_t>(nodes.size());
        case 2: {
            const int32_t i = arg();
            // The journey index is zero-based but the answer is a one-based node number, which
            // leaves 0 free to mean no entry.
            return i >= 0 && i < static_cast<int64_t>(j.size()) ? j[static_cast<size_t>(i)] + 1 : 0;
        }
        case 3: return static_cast<int32_t>(j.size());
        case 4: return x;
        case 5: return y;
        case 6: return truncatedToInt(speed);
        case 7: {
            const int32_t a = arg(), b = arg();
            const AdvPathMovPoints *pa = node(a), *pb = node(b);
            if (pa == nullptr || pb == nullptr) return 0;
            // Straight-line length between any two nodes, connected or not, subtracted as doubles
            // to avoid int overflow.
            const double dx = static_cast<double>(pb->X) - pa->X, dy = static_cast<double>(pb->Y) - pa->Y;
            return truncatedToInt(std::sqrt(dx * dx + dy * dy));
        }
        case 8:
        case 9: {
            const AdvPathMovPoints* p = node(arg());
            return p == nullptr ? 0 : num == 8 ? p->X : p->Y;
        }
        case 11: return xoffset;
        case 12: return yoffset;
        case 13: return angle;
        case 14: return direction();
        case 15: {
            const int32_t n = arg(), i = arg();
            const AdvPathMovPoints* p = node(n);
            // The node number is one-based, the connection index zero-based.
            if (p == nullptr || i < 0 || i >= static_cast<int64_t>(p->Connections.size())) return 0;
            return p->Connections[static_cast<size_t>(i)].PointID + 1;
        }
        case 16: {
            const AdvPathMovPoints* p = node(arg());
            return p == nullptr ? 0 : static_cast<int32_t>(p->Connections.size());
        }
        case 17: {
            const int32_t a = arg(), b = arg();
            return speedFactor(a, b);
        }
        case 18: return ChangeX ? 1 : 0;
        case 19: return ChangeY ? 1 : 0;
        case 20: return ChangeDirection ? 1 : 0;
        default: return 0;
    }
}

void CRunAdvPathMov::dumpFields(DumpSink& sink) {
    sink.openList("journey");
    // Written one-based, matching the numbers that actions and expressions use.
    for (int32_t n : network.journey) sink.integer("", static_cast<int64_t>(n) + 1);
    sink.close();
    sink.boolean("moving", ismoving);
}

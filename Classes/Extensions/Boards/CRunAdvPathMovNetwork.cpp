#include "Boards/CRunAdvPathMovNetwork.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>

float AdvPathMovNetwork::length(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    // Differences of 32-bit coordinates and their squares are exact in 64 bits and doubles.
    const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float AdvPathMovNetwork::nodeLength(int32_t a, int32_t b) const {
    if (!isNode(a) || !isNode(b)) return 0;
    const AdvPathMovPoints &p = nodes[static_cast<size_t>(a)], &q = nodes[static_cast<size_t>(b)];
    return length(p.X, p.Y, q.X, q.Y);
}

const AdvPathMovConnect* AdvPathMovNetwork::connection(int32_t a, int32_t b) const {
    if (!isNode(a)) return nullptr;
    for (const AdvPathMovConnect& c : nodes[static_cast<size_t>(a)].Connections)
        if (c.PointID == b) return &c;
    return nullptr;
}

AdvPathMovConnect* AdvPathMovNetwork::connection(int32_t a, int32_t b) {
    return const_cast<AdvPathMovConnect*>(static_cast<const AdvPathMovNetwork*>(this)->connection(a, b));
}

void AdvPathMovNetwork::disconnect(int32_t a, int32_t b) {
    if (!isNode(a)) return;
    auto& list = nodes[static_cast<size_t>(a)].Connections;
    list.erase(std::remove_if(list.begin(), list.end(), [b](const AdvPathMovConnect& c) { return c.PointID == b; }),
               list.end());
}

void AdvPathMovNetwork::connect(int32_t a, int32_t b, double factor) {
    if (!isNode(a) || !isNode(b) || a == b) return;
    disconnect(a, b);
    // A road that cannot be travelled is none.
    if (!(factor > 0)) return;
    const double cost = static_cast<double>(nodeLength(a, b)) / factor;
    if (!(cost <= FLT_MAX)) return;
    nodes[static_cast<size_t>(a)].Connections.push_back({b, static_cast<float>(cost)});
}

void AdvPathMovNetwork::moveNode(int32_t n, int32_t x, int32_t y) {
    if (!isNode(n)) return;
    AdvPathMovPoints& moved = nodes[static_cast<size_t>(n)];
    const int32_t oldX = moved.X, oldY = moved.Y;
    moved.X = x;
    moved.Y = y;
    auto rescale = [&](AdvPathMovConnect& c, const AdvPathMovPoints& other) {
        const float lOld = length(other.X, other.Y, oldX, oldY), lNew = length(other.X, other.Y, x, y);
        // A connection of length 0 takes the new length: factor 1.
        const float d = lOld != 0 ? c.Distance / lOld * lNew : lNew;
        c.Distance = std::isfinite(d) ? d : FLT_MAX;
    };
    for (size_t m = 0; m < nodes.size(); m++) {
        if (static_cast<int32_t>(m) == n) continue;
        for (AdvPathMovConnect& c : nodes[m].Connections)
            if (c.PointID == n) rescale(c, nodes[m]);
    }
    for (AdvPathMovConnect& c : moved.Connections)
        if (isNode(c.PointID)) rescale(c, nodes[static_cast<size_t>(c.PointID)]);
}

void AdvPathMovNetwork::removeNode(int32_t n) {
    if (!isNode(n)) return;
    nodes.erase(nodes.begin() + n);
    for (size_t m = 0; m < nodes.size(); m++) {
        disconnect(static_cast<int32_t>(m), n);
        for (AdvPathMovConnect& c : nodes[m].Connections)
            if (c.PointID > n) c.PointID--;
    }
}

int64_t AdvPathMovNetwork::legCost(float distance) {
    if (!(distance == distance)) return 0;
    if (distance >= 2147483647.0f) return INT32_MAX;
    if (distance <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(distance);
}

std::vector<int64_t> AdvPathMovNetwork::costsTo(int32_t target) const {
    constexpr int64_t NONE = std::numeric_limits<int64_t>::max();
    const size_t n = nodes.size();
    std::vector<std::vector<std::pair<int32_t, int64_t>>> into(n);
    for (size_t v = 0; v < n; v++)
        for (const AdvPathMovConnect& c : nodes[v].Connections)
            if (isNode(c.PointID)) into[static_cast<size_t>(c.PointID)].emplace_back(static_cast<int32_t>(v), legCost(c.Distance));
    std::vector<int64_t> cost(n, NONE);
    using Entry = std::pair<int64_t, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    cost[static_cast<size_t>(target)] = 0;
    heap.push({0, target});
    while (!heap.empty()) {
        const auto [k, v] = heap.top();
        heap.pop();
        if (k > cost[static_cast<size_t>(v)]) continue;
        for (const auto& [from, leg] : into[static_cast<size_t>(v)]) {
            const int64_t through = k + leg;
            if (through < cost[static_cast<size_t>(from)]) {
                cost[static_cast<size_t>(from)] = through;
                heap.push({through, from});
            }
        }
    }
    return cost;
}

std::vector<int32_t> AdvPathMovNetwork::findRoute(int32_t start, int32_t target) const {
    if (!isNode(start) || !isNode(target) || start == target) return {};
    // A depth-first search over simple paths in connection order, the first complete path of the
    // lowest cost winning. Two prunings keep it from trying every path and leave its choice as it
    // is, costs being from 0 up: a partial path is dropped when the cheapest way on from its end
    // (costsTo, over any path) cannot bring it to the lowest cost, which is the cost of the
    // cheapest way from the start; and when it reaches a node at no lower cost than an earlier
    // arrival there, whose ways on cost no more and were tried first.
    constexpr int64_t NONE = std::numeric_limits<int64_t>::max();
    const std::vector<int64_t> onward = costsTo(target);
    const int64_t lowest = onward[static_cast<size_t>(start)];
    if (lowest == NONE) return {};
    const size_t n = nodes.size();
    std::vector<int32_t> path = {start}, next = {0};
    std::vector<int64_t> legs = {0};
    std::vector<uint8_t> inPath(n, 0);
    std::vector<int64_t> arrival(n, NONE);
    inPath[static_cast<size_t>(start)] = 1;
    arrival[static_cast<size_t>(start)] = 0;
    int64_t k = 0;
    auto pop = [&] {
        inPath[static_cast<size_t>(path.back())] = 0;
        k -= legs.back();
        path.pop_back();
        next.pop_back();
        legs.pop_back();
        if (!next.empty()) next.back()++;
    };
    while (!path.empty()) {
        const auto& connections = nodes[static_cast<size_t>(path.back())].Connections;
        const auto j = static_cast<size_t>(next.back());
        if (j >= connections.size()) {
            pop();
            continue;
        }
        const AdvPathMovConnect& c = connections[j];
        const int32_t u = c.PointID;
        if (!isNode(u) || inPath[static_cast<size_t>(u)] != 0) {
            next.back()++;
            continue;
        }
        const int64_t leg = legCost(c.Distance);
        const int64_t on = onward[static_cast<size_t>(u)];
        if (on == NONE || k + leg > lowest - on || k + leg >= arrival[static_cast<size_t>(u)]) {
            next.back()++;
            continue;
        }
        k += leg;
        arrival[static_cast<size_t>(u)] = k;
        // The first complete path reaching the target is one of the lowest cost.
        if (u == target) {
            path.push_back(u);
            return path;
        }
        path.push_back(u);
        next.push_back(0);
        legs.push_back(leg);
        inPath[static_cast<size_t>(u)] = 1;
    }
    return {};
}

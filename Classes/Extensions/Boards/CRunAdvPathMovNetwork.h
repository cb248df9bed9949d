// The node network of the path mover (CRunAdvPathMov): nodes at points of the frame joined by
// one-way connections whose cost (and travelled length) is their length divided by a speed factor,
// and the journey, the list of nodes to visit. Nodes are indexed from 0 here; the event interface
// numbers them from 1.
#pragma once

#include <cstdint>
#include <vector>

struct AdvPathMovConnect {
    int32_t PointID = 0;   // index of the node it leads to
    float Distance = 0;    // length / speed factor: cost and travelled length
};

struct AdvPathMovPoints {
    int32_t X = 0, Y = 0;
    std::vector<AdvPathMovConnect> Connections;  // in the order made, at most one per target
};

class AdvPathMovNetwork {
public:
    bool isNode(int64_t i) const { return i >= 0 && i < static_cast<int64_t>(nodes.size()); }
    // The single-precision length between two points.
    static float length(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    float nodeLength(int32_t a, int32_t b) const;
    // The connection a -> b, or null.
    AdvPathMovConnect* connection(int32_t a, int32_t b);
    const AdvPathMovConnect* connection(int32_t a, int32_t b) const;

    void addNode(int32_t x, int32_t y) { nodes.push_back({x, y, {}}); }
    // a -> b with the speed factor; a factor not above 0, or a cost that is not finite, leaves no
    // connection a -> b.
    void connect(int32_t a, int32_t b, double factor);
    void disconnect(int32_t a, int32_t b);
    // Moves node n and rescales the connections to and from it to keep their factors.
    void moveNode(int32_t n, int32_t x, int32_t y);
    // Removes node n and the connections to it, renumbering the others.
    void removeNode(int32_t n);

    // The cheapest route from start to target by connection costs (each truncated to an integer),
    // the first cheapest in connection order, start first; empty when there is none or the start
    // is the target.
    std::vector<int32_t> findRoute(int32_t start, int32_t target) const;
    // The lowest cost of a path from each node to the target (truncated costs summed), the
    // largest int64 for a node with none.
    std::vector<int64_t> costsTo(int32_t target) const;
    // The truncated cost of a connection as the route search counts it.
    static int64_t legCost(float distance);

    std::vector<AdvPathMovPoints> nodes;
    std::vector<int32_t> journey;  // node indexes
};

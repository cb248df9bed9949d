// The path mover on its own (no frame): the network's connections, node moves and removal, the
// journey's edits, the route search on small networks and against the unpruned search on random
// ones, and the travel step at several speeds with the events it raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Boards/CRunAdvPathMov.h"

namespace pathmovertest {
namespace {

struct RecordingMover {
    CRunAdvPathMov m;
    std::vector<int32_t> events;
    RecordingMover() {
        m.raise = [this](int32_t e) { events.push_back(e); };
    }
    // Nodes from 1, at the points given.
    void nodes(std::initializer_list<std::pair<int32_t, int32_t>> points) {
        for (auto [x, y] : points) m.network.addNode(x, y);
    }
    void connect(int32_t a, int32_t b, double factor = 1) { m.network.connect(a - 1, b - 1, factor); }
    void journey(std::initializer_list<int32_t> numbers) {
        for (int32_t n : numbers) m.addNodeJourney(n);
    }
    std::vector<int32_t> journeyNumbers() const {
        std::vector<int32_t> out;
        for (int32_t n : m.network.journey) out.push_back(n + 1);
        return out;
    }
    std::vector<int32_t> tick() {
        events.clear();
        m.handleRunObject();
        return events;
    }
};

// The three nodes of a corner: 1 (0, 0), 2 (100, 0), 3 (100, 100).
void corner(RecordingMover& r) { r.nodes({{0, 0}, {100, 0}, {100, 100}}); }

TEST(PathMoverNetwork, ConnectionsAreOneWayAndTheLaterOneStands) {
    RecordingMover r;
    corner(r);
    r.connect(1, 2);
    r.connect(1, 3, 2);
    r.connect(1, 2, 4);  // replaces the first, at the end of the list
    r.connect(2, 2);     // to itself: nothing
    const auto& c = r.m.network.nodes[0].Connections;
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].PointID, 2);
    EXPECT_EQ(c[1].PointID, 1);
    EXPECT_EQ(c[1].Distance, 25.0f);
    EXPECT_TRUE(r.m.network.nodes[1].Connections.empty());
    EXPECT_EQ(r.m.network.connection(1, 0), nullptr);  // b gets nothing
    EXPECT_EQ(r.m.speedFactor(1, 3), 2);
    EXPECT_EQ(r.m.speedFactor(3, 1), 0);
    r.connect(2, 3, 0.5);
    EXPECT_EQ(r.m.speedFactor(2, 3), 0);  // 0.5 truncated
}

TEST(PathMoverNetwork, ARoadThatCannotBeTravelledIsNone) {
    const double refused[] = {0, -1, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                              1e-300};
    for (double f : refused) {
        SCOPED_TRACE(f);
        RecordingMover r;
        corner(r);
        r.connect(1, 2);
        r.connect(1, 2, f);
        EXPECT_EQ(r.m.network.connection(0, 1), nullptr);
    }
    // Coincident nodes: a connection of length 0, whose factor reads as 1.
    RecordingMover r;
    r.nodes({{5, 5}, {5, 5}});
    r.connect(1, 2, 3);
    ASSERT_NE(r.m.network.connection(0, 1), nullptr);
    EXPECT_EQ(r.m.network.connection(0, 1)->Distance, 0.0f);
    EXPECT_EQ(r.m.speedFactor(1, 2), 1);
}

TEST(PathMoverNetwork, MovingANodeKeepsTheFactorsOfItsConnections) {
    RecordingMover r;
    corner(r);
    r.connect(1, 2, 2);  // length 100, cost 50
    r.connect(2, 3, 4);  // from the moved node: length 100, cost 25
    r.connect(3, 1);
    r.m.network.moveNode(1, 100, 0);  // node 2 unmoved: nothing changes
    r.m.network.moveNode(1, 300, 0);  // 2 is now 300 from 1 and 3 is at (100, 100): sqrt(200^2 + 100^2)
    EXPECT_FLOAT_EQ(r.m.network.connection(0, 1)->Distance, 150.0f);
    EXPECT_FLOAT_EQ(r.m.network.connection(1, 2)->Distance, std::sqrt(50000.0f) / 4);
    EXPECT_EQ(r.m.speedFactor(1, 2), 2);
    EXPECT_FLOAT_EQ(r.m.network.connection(2, 0)->Distance, std::sqrt(20000.0f));  // not to the moved node
    // From coincident positions: the connection takes the new length (factor 1).
    RecordingMover z;
    z.nodes({{0, 0}, {0, 0}});
    z.connect(1, 2, 5);
    z.m.network.moveNode(1, 0, 40);
    EXPECT_EQ(z.m.network.connection(0, 1)->Distance, 40.0f);
    EXPECT_EQ(z.m.speedFactor(1, 2), 1);
}

TEST(PathMoverNetwork, RemovingANodeRenumbersTheConnections) {
    RecordingMover r;
    corner(r);
    r.connect(1, 2);
    r.connect(1, 3);
    r.journey({1});
    r.m.removePathNode(2);  // refused while the journey holds entries
    EXPECT_EQ(r.m.network.nodes.size(), 3u);
    r.m.network.journey.clear();
    r.m.distance = 5;
    r.m.removePathNode(2);  // refused inside a leg
    EXPECT_EQ(r.m.network.nodes.size(), 3u);
    r.m.distance = 0;
    r.m.removePathNode(4);
    r.m.removePathNode(2);
    ASSERT_EQ(r.m.network.nodes.size(), 2u);
    ASSERT_EQ(r.m.network.nodes[0].Connections.size(), 1u);
    EXPECT_EQ(r.m.network.nodes[0].Connections[0].PointID, 1);  // the former node 3
}

TEST(PathMoverJourney, EditsOfTheJourney) {
    RecordingMover r;
    corner(r);
    r.journey({1, 1, 2, 7});  // the same node twice in a row and a node that is none are left out
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{1, 2}));
    r.m.insertNodeJourney(3, -5);
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{3, 1, 2}));
    r.m.insertNodeJourney(1, 2);
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{3, 1, 1, 2}));
    r.m.insertNodeJourney(3, 99);
    r.m.insertNodeJourney(0, 0);
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{3, 1, 1, 2, 3}));
    r.m.deleteNodeJourney(5);
    r.m.deleteNodeJourney(-1);
    r.m.deleteNodeJourney(1);
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{3, 1, 2, 3}));
    r.m.distance = 1;
    r.m.deleteNodeJourney(0);  // refused inside a leg
    r.m.clearPath(1);          // inside a leg: the mover stops at the node it heads for
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{3, 1}));
    r.m.distance = 0;
    r.m.totaldist = 9;
    r.journey({2});
    r.m.clearPath(1);
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{3}));
    EXPECT_EQ(r.m.totaldist, 0.0f);
    r.m.clearPath(5);  // one entry: stopped whatever the mode
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{3}));
    r.journey({1});
    r.m.ismoving = true;
    r.m.clearPath(0);
    EXPECT_TRUE(r.m.network.journey.empty());
    EXPECT_FALSE(r.m.ismoving);
    // Clearing the network keeps the distance.
    r.journey({1});
    r.m.distance = 12;
    r.m.clearJourney();
    EXPECT_TRUE(r.m.network.nodes.empty());
    EXPECT_TRUE(r.m.network.journey.empty());
    EXPECT_EQ(r.m.distance, 12.0f);
}

// ---------------------------------------------------------------------------------------------
// Route search

TEST(PathMoverRoute, TheCheapestRouteIsAppended) {
    struct Case {
        const char* what;
        double direct;  // factor of 1 -> 3
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"the direct road is slower (cost 282)", 0.5, {1, 2, 3}},
        {"the direct road is faster (cost 70)", 2, {1, 3}},
        {"no direct road", -1, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RecordingMover r;
        corner(r);
        r.connect(1, 2);
        r.connect(2, 3);
        if (k.direct > 0) r.connect(1, 3, k.direct);
        r.journey({1});
        r.m.findJourney(3);
        EXPECT_EQ(r.journeyNumbers(), k.expected);
    }
    // Two routes of equal cost: the first in connection order.
    RecordingMover r;
    r.nodes({{0, 0}, {100, 0}, {0, 100}, {100, 100}});
    r.connect(1, 3);
    r.connect(1, 2);
    r.connect(2, 4);
    r.connect(3, 4);
    r.journey({1});
    r.m.findJourney(4);
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{1, 3, 4}));
    // From the journey's last node; to itself, to a node that is none, unreachable: unchanged.
    r.m.findJourney(4);
    r.m.findJourney(5);
    r.m.findJourney(0);
    r.m.network.journey = {3};  // node 4: no road out of it
    r.m.findJourney(1);
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{4}));
}

// The search as first made: simple paths in connection order, pruned only by the best cost, its
// cost the integer sum of the truncated legs.
std::vector<int32_t> unprunedRoute(const AdvPathMovNetwork& net, int32_t start, int32_t target) {
    std::vector<int32_t> path = {start}, next = {0}, best;
    std::vector<int64_t> legs = {0};
    int64_t k = 0, bestCost = 0;
    bool found = false;
    auto pop = [&] {
        k -= legs.back();
        path.pop_back();
        next.pop_back();
        legs.pop_back();
        if (!next.empty()) next.back()++;
    };
    while (!path.empty()) {
        const auto& c = net.nodes[static_cast<size_t>(path.back())].Connections;
        const auto j = static_cast<size_t>(next.back());
        if (j >= c.size()) {
            pop();
            continue;
        }
        const int32_t u = c[j].PointID;
        if (std::find(path.begin(), path.end(), u) != path.end()) {
            next.back()++;
            continue;
        }
        path.push_back(u);
        next.push_back(0);
        legs.push_back(AdvPathMovNetwork::legCost(c[j].Distance));
        k += legs.back();
        if (found && k > bestCost) {
            pop();
            continue;
        }
        if (u == target) {
            if (!found || k < bestCost) {
                best = path;
                bestCost = k;
                found = true;
            }
            pop();
        }
    }
    return best;
}

TEST(PathMoverRoute, ChoosesWhatTheUnprunedSearchChoosesOnRandomNetworks) {
    std::mt19937 random(4501);
    const double factors[] = {1, 1, 0.5, 2, 3, 50};
    int compared = 0, routes = 0;
    for (int network = 0; network < 4000; network++) {
        AdvPathMovNetwork net;
        const int n = 2 + static_cast<int>(random() % 8);
        // Points on a coarse grid, so that some coincide.
        for (int i = 0; i < n; i++)
            net.addNode(static_cast<int32_t>(random() % 4) * 37, static_cast<int32_t>(random() % 4) * 23);
        const int roads = static_cast<int>(random() % static_cast<unsigned>(n * 3 + 1));
        for (int i = 0; i < roads; i++)
            net.connect(static_cast<int32_t>(random() % static_cast<unsigned>(n)),
                        static_cast<int32_t>(random() % static_cast<unsigned>(n)), factors[random() % 6]);
        const auto start = static_cast<int32_t>(random() % static_cast<unsigned>(n));
        const auto target = static_cast<int32_t>(random() % static_cast<unsigned>(n));
        if (start == target) continue;
        const std::vector<int32_t> expected = unprunedRoute(net, start, target);
        ASSERT_EQ(net.findRoute(start, target), expected) << "network " << network;
        compared++;
        routes += expected.empty() ? 0 : 1;
    }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(routes, 1000);
}

// ---------------------------------------------------------------------------------------------
// Travel

TEST(PathMoverTravel, ArrivalsAtSeveralSpeeds) {
    struct Case {
        const char* what;
        float speed;
        std::vector<std::vector<int32_t>> eventsByTick;
    };
    const Case cases[] = {
        {"speed 30 over one leg of 100", 30, {{}, {}, {}, {4, 3}, {}}},
        {"speed 250 over two legs", 250, {{4, 4, 3}, {}}},
        {"speed 150: the surplus carries into the second leg", 150, {{4}, {4, 3}, {}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RecordingMover r;
        corner(r);
        r.connect(1, 2);
        r.connect(2, 3);
        r.journey({1, 2});
        if (k.speed > 100) r.journey({3});
        r.m.speed = k.speed;
        r.m.enableautostep = true;
        r.m.xoffset = 7;
        r.m.yoffset = -3;
        r.m.movementStart();
        ASSERT_TRUE(r.m.ismoving);
        for (size_t t = 0; t < k.eventsByTick.size(); t++) EXPECT_EQ(r.tick(), k.eventsByTick[t]) << "tick " << t;
        EXPECT_FALSE(r.m.ismoving);
        EXPECT_EQ(r.m.network.journey.size(), 1u);  // the final node alone
    }
}

TEST(PathMoverTravel, PositionsAlongALegAndAtTheEnd) {
    RecordingMover r;
    corner(r);
    r.connect(1, 2);
    r.journey({1, 2});
    r.m.speed = 30;
    r.m.enableautostep = true;
    r.m.xoffset = 7;
    r.m.yoffset = -3;
    r.m.movementStart();
    r.tick();
    EXPECT_EQ((std::vector<int32_t>{r.m.x, r.m.y, r.m.angle}), (std::vector<int32_t>{37, -3, 90}));
    EXPECT_EQ(r.m.direction(), 0);  // right
    r.tick();
    r.tick();
    r.tick();  // node 2 reached: its position plus the offsets
    EXPECT_EQ((std::vector<int32_t>{r.m.x, r.m.y}), (std::vector<int32_t>{107, -3}));
    r.tick();  // one entry left: the node's own position
    EXPECT_EQ((std::vector<int32_t>{r.m.x, r.m.y}), (std::vector<int32_t>{100, 0}));
    // Bearings and their directions.
    const std::pair<int32_t, int32_t> bearings[] = {{0, 8}, {90, 0}, {180, 24}, {270, 16}, {359, 8}, {45, 4}};
    for (auto [angle, dir] : bearings) {
        r.m.angle = angle;
        EXPECT_EQ(r.m.direction(), dir) << angle;
    }
}

TEST(PathMoverTravel, StopsResumesAndForcedSteps) {
    RecordingMover r;
    corner(r);
    r.connect(1, 2);
    r.connect(2, 3);
    r.connect(3, 1);
    r.journey({1, 2, 3, 1});
    r.m.speed = 40;
    r.m.movementStart();
    // Not travelling every tick: only forced steps move it, with their own distance.
    r.tick();
    EXPECT_EQ(r.m.distance, 0.0f);
    r.m.forceMoveSteps(60);
    EXPECT_EQ(r.m.distance, 60.0f);
    EXPECT_EQ(r.m.speed, 40.0f);
    r.m.forceMoveSteps(std::numeric_limits<double>::quiet_NaN());
    r.m.forceMoveSteps(-5);
    EXPECT_EQ(r.m.distance, 60.0f);
    // Stop now keeps the distance; a start resumes inside the leg.
    r.m.ismoving = false;
    r.m.forceMoveSteps(10);
    EXPECT_EQ(r.m.distance, 60.0f);
    EXPECT_EQ(r.m.speed, 40.0f);  // a forced step while stopped leaves the speed
    r.m.movementStart();
    r.m.enableautostep = true;
    EXPECT_EQ(r.tick(), (std::vector<int32_t>{4}));  // 100 reached, 0 into the second leg
    // A stop request ends the travel at the next node.
    r.m.muststop = true;
    r.events.clear();
    r.m.forceMoveSteps(99);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.tick(), (std::vector<int32_t>{4, 3}));
    EXPECT_EQ(r.journeyNumbers(), (std::vector<int32_t>{3, 1}));
    EXPECT_FALSE(r.m.muststop);
    EXPECT_EQ(r.m.distance, 0.0f);
    // Speeds not above 0 (or NaN) are ignored.
    r.m.setSpeed(0);
    r.m.setSpeed(std::numeric_limits<double>::quiet_NaN());
    r.m.setSpeed(-2);
    EXPECT_EQ(r.m.speed, 40.0f);
}

TEST(PathMoverTravel, AJourneyCutDuringTheLastLegStopsAtOnce) {
    RecordingMover r;
    corner(r);
    r.connect(1, 2);
    r.journey({1, 2});
    r.m.speed = 30;
    r.m.enableautostep = true;
    r.m.movementStart();
    r.tick();
    r.m.network.journey.pop_back();  // action 6 in the last leg
    EXPECT_EQ(r.tick(), (std::vector<int32_t>{3}));
    EXPECT_FALSE(r.m.ismoving);
    EXPECT_EQ(r.m.distance, 0.0f);
    r.m.network.journey.clear();
    r.m.ismoving = true;
    EXPECT_EQ(r.tick(), (std::vector<int32_t>{3}));
    // A leg without a connection stops silently.
    RecordingMover s;
    corner(s);
    s.connect(1, 2);
    s.journey({1, 2, 3});
    s.m.speed = 150;
    s.m.enableautostep = true;
    s.m.movementStart();
    EXPECT_EQ(s.tick(), (std::vector<int32_t>{4}));
    EXPECT_FALSE(s.m.ismoving);
    // A start with one entry, or without a connection, stays stopped.
    RecordingMover t;
    corner(t);
    t.journey({1, 3});
    t.m.movementStart();
    EXPECT_FALSE(t.m.ismoving);
    t.m.network.journey.pop_back();
    t.m.distance = 4;
    t.m.movementStart();
    EXPECT_FALSE(t.m.ismoving);
    EXPECT_EQ(t.m.distance, 0.0f);
}

TEST(PathMoverTravel, NearestNode) {
    RecordingMover r;
    r.nodes({{10, 10}, {20, 10}, {14, 10}, {6, 10}});
    EXPECT_EQ(r.m.findNode(10, 10, 0), 0);  // radius 0: none, even exactly there
    EXPECT_EQ(r.m.findNode(10, 10, 1), 1);
    EXPECT_EQ(r.m.findNode(18, 10, 5), 2);
    EXPECT_EQ(r.m.findNode(10, 10, 5), 1);
    EXPECT_EQ(r.m.findNode(12, 10, 5), 1);  // equal distances: the lower number
    EXPECT_EQ(r.m.findNode(INT32_MAX, INT32_MIN, INT32_MAX), 0);
}

}  // namespace
}  // namespace pathmovertest

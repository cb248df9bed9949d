// The hex map object ("WargameMap"): a map of hexagonal tiles in offset columns, each with a
// movement cost of 0 to 255 (99 and above impassable). It finds the cheapest path between two tiles
// with an A* search, or the straight hex line between them (line of sight), keeps the result as a
// list of points with their cumulative costs and lets the events step through it. It draws nothing
// and raises nothing.
//
// Coordinates given by events are from 1; inside, and in the path points, they are from 0. Every
// other column is half a tile higher (the high columns): the odd ones when oddColumnsHigh is set,
// the even ones otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "CRunExtension.h"

struct WargameMapPathPoint {
    int32_t x = 0, y = 0;         // the tile, from 0
    int32_t cumulativeCost = 0;  // the cost of the path up to and including this tile
};

class CRunWargameMap : public CRunExtension {
public:
    static constexpr int32_t IMPASSABLE = 99;
    // The most tiles a map holds; a larger size is refused.
    static constexpr int64_t MAX_TILES = 1048576;

    int32_t getNumberOfConditions() override { return 10; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The map at a size (a negative size is 0), every tile at the cost; false, the map left as it
    // was, for more than MAX_TILES tiles.
    bool resize(int64_t width, int64_t height, uint8_t cost);

    void fillMap(uint8_t cost);
    // The new map's tiles cost 0; the path is kept.
    void aSetWidth(int32_t width);
    void aSetHeight(int32_t height);
    void aSetCost(int32_t x, int32_t y, int32_t cost);  // from 1
    void aCalculatePath(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void aCalculateLOS(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void aNextPoint();
    void aPrevPoint();
    void aResetPoint() { iterator = 0; }

    static int32_t heuristic(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool oddColumnsHigh);
    static bool IsHighColumn(int32_t column, bool oddColumnsHigh);
    // The six neighbours of a tile, in the order the search visits them (they may lie off the map).
    static void neighbours(int32_t x, int32_t y, bool oddColumnsHigh, int32_t out[6][2]);
    // Keypad digit of the step into point i (8 up, 2 down, 7 up-left, 1 down-left, 9 up-right, 3
    // down-right); 0 for the first point, an index off the path or any other step.
    int32_t GetKeypadStyleDirection(int32_t i) const;
    bool WithinBounds(int32_t x, int32_t y) const;  // from 1
    bool PointWithinBounds(int32_t index) const;
    bool onMap(int64_t x, int64_t y) const {  // from 0
        return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight;
    }
    // Tiles from 0; reads off the map answer nullopt, writes there do nothing.
    std::optional<uint8_t> GetTileFromArray(int64_t x, int64_t y) const;
    void SetTileInArray(int64_t x, int64_t y, uint8_t cost);

    // The path from s to d (from 0), or none.
    std::optional<std::vector<WargameMapPathPoint>> Pathfinder(int32_t sx, int32_t sy, int32_t dx, int32_t dy);
    std::optional<std::vector<WargameMapPathPoint>> GetStraightLinePath(int32_t x1, int32_t y1, int32_t x2,
                                                                        int32_t y2) const;

    // The point of the index, or null.
    const WargameMapPathPoint* point(int64_t index) const;

    int32_t mapWidth = 0, mapHeight = 0;
    bool oddColumnsHigh = false;
    std::vector<uint8_t> map;  // row after row
    std::optional<std::vector<WargameMapPathPoint>> path;
    int32_t iterator = 0;
    int32_t startX = 0, startY = 0, destX = 0, destY = 0;

private:
    // Per-tile search state, valid where stamp equals the search's stamp.
    struct TileState {
        uint32_t stamp = 0;
        bool closed = false;
        int32_t g = 0;
        int32_t parent = -1;
    };
    struct OpenEntry {
        int32_t f;
        uint32_t order;  // opening order: the latest first among equal f
        int32_t tile;
    };
    std::vector<TileState> states;
    std::vector<OpenEntry> open;  // a binary heap
    uint32_t searchStamp = 0;
};

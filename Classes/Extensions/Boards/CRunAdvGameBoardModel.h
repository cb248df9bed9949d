// The board of the match board object (CRunAdvGameBoard): a brick, a mark, a bound object's fixed
// value and a free value per cell, and the operations of tile-matching games on them: line
// searches along rows, columns and both diagonals, connected groups by flood fill, marks and
// deletions, a swap with its undo, single moves, falls in four directions, insertion, cyclic line
// shifts and loops over cells. The operations raise the object's own events through `raise`; an
// event may run actions that change the board under the operation (even resize it), so every
// operation reads the size again at each step and reaches cells only through the checked
// accessors, which ignore writes outside and answer -1 (or 0 for a position) for reads outside.
//
// A cell (x, y) has the position x + y x W. Sizes are at most MAX_CELLS cells, each side at most
// MAX_CELLS; a negative side counts as 0.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class AdvGameBoardModel {
public:
    static constexpr int64_t MAX_CELLS = 1048576;

    // The events the board raises.
    enum : int32_t {
        EV_FOUND = 0,
        EV_FOUND_LOOP = 1,
        EV_CELL_LOOP = 2,
        EV_NOT_FOUND = 3,
        EV_MOVED = 8,
        EV_DELETED = 9,
    };

    // Replaces the four arrays by zero-filled ones of w x h cells; a negative side counts as 0.
    // Refused (false, nothing changed) beyond MAX_CELLS.
    bool resize(int32_t w, int32_t h);

    // Cell access.
    bool checkPos(int64_t p) const { return p >= 0 && p < cellCount(); }
    int64_t cellCount() const { return static_cast<int64_t>(BSizeX) * BSizeY; }
    bool onBoard(int64_t x, int64_t y) const { return x >= 0 && x < BSizeX && y >= 0 && y < BSizeY; }
    int32_t getPos(int64_t x, int64_t y) const {
        return onBoard(x, y) ? static_cast<int32_t>(x + y * BSizeX) : -1;
    }
    // x and y of a position by truncating division (position -1 gives x = -1, y = 0 on a board
    // wider than one cell); on a board of width 0, x is the position and y is 0.
    int32_t getXbrick(int32_t p) const { return BSizeX > 0 ? p % BSizeX : p; }
    int32_t getYbrick(int32_t p) const { return BSizeX > 0 ? p / BSizeX : 0; }
    int32_t getBrick(int64_t x, int64_t y) const { return onBoard(x, y) ? Board[index(x, y)] : -1; }
    int32_t getBrickAtPos(int64_t p) const { return checkPos(p) ? Board[static_cast<size_t>(p)] : 0; }
    int32_t getFixed(int64_t x, int64_t y) const { return onBoard(x, y) ? FixedBoard[index(x, y)] : -1; }
    int32_t getCellValue(int64_t x, int64_t y) const { return onBoard(x, y) ? CellValues[index(x, y)] : -1; }
    int32_t fixedAtPos(int64_t p) const { return checkPos(p) ? FixedBoard[static_cast<size_t>(p)] : -1; }
    void setBrick(int64_t x, int64_t y, int32_t v) {
        if (onBoard(x, y)) Board[index(x, y)] = v;
    }
    void setFixed(int64_t x, int64_t y, int32_t v) {
        if (onBoard(x, y)) FixedBoard[index(x, y)] = v;
    }
    void setCellValue(int64_t x, int64_t y, int32_t v) {
        if (onBoard(x, y)) CellValues[index(x, y)] = v;
    }
    void setBrickAtPos(int64_t p, int32_t v) {
        if (checkPos(p)) Board[static_cast<size_t>(p)] = v;
    }
    void setFixedAtPos(int64_t p, int32_t v) {
        if (checkPos(p)) FixedBoard[static_cast<size_t>(p)] = v;
    }
    int32_t markAtPos(int64_t p) const { return checkPos(p) ? StateBoard[static_cast<size_t>(p)] : 0; }
    void setMarkAtPos(int64_t p, int32_t v) {
        if (checkPos(p)) StateBoard[static_cast<size_t>(p)] = v;
    }
    // True modulo into 0 .. W - 1 (0 .. H - 1); 0 on an empty side.
    int32_t wrapX(int64_t v) const { return wrap(v, BSizeX); }
    int32_t wrapY(int64_t v) const { return wrap(v, BSizeY); }

    // The entry of a list at an index, or position 0 at or past its end (and below 0).
    static int32_t entryOrZero(const std::vector<int32_t>& list, int64_t i) {
        return i >= 0 && i < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(i)] : 0;
    }

    // Operations.
    void moveBrick(int64_t sx, int64_t sy, int64_t dx, int64_t dy);
    void fall();
    void fallUp();
    void fallLeft();
    void fallRight();
    // Repeats a fall n times (nothing when n < 1), ending early once a fall changes nothing and no
    // event hears what it raised: the next falls would do the same.
    void drop(int32_t n, void (AdvGameBoardModel::*once)());
    void searchHorizontal(int32_t t) { searchLines(t, true); }
    void searchVertical(int32_t t) { searchLines(t, false); }
    void searchDiagonalsLR(int32_t t);
    void searchDiagonalsRL(int32_t t);
    void searchConnected(int32_t x, int32_t y);
    void markUsed(int32_t x, int32_t y) { setMarkAtPos(getPos(x, y), 1); }
    void markCurrentSystem();
    void markCurrentBrick() { setMarkAtPos(entryOrZero(Bricks, LoopIndex), 1); }
    void deleteMarked();
    void deleteBrick(int32_t x, int32_t y);
    void deleteHorizontal(int32_t r, int32_t mode);
    void deleteVertical(int32_t k, int32_t mode);
    void swap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void undoSwap();
    void insertBrick(int32_t x, int32_t y, int32_t value);
    void shiftHorizontal(int32_t r, int32_t n);
    void shiftVertical(int32_t k, int32_t n);
    void importFixed(int32_t fixedValue);
    void loopFoundBricks();
    void loopEntireBoard();
    void loopBoardOfType(int32_t t);
    void loopSurrounding(int32_t x, int32_t y);
    void loopHorizontal(int32_t r);
    void loopVertical(int32_t k);
    void clear(int32_t t);
    void setCellDimensions(int32_t w, int32_t h) {
        CellWidth = w != 0 ? w : 1;
        CellHeight = h != 0 ? h : 1;
    }
    // Fall tests (conditions 4 to 7): dx, dy the direction of the fall.
    bool canFall(int32_t x, int32_t y, int32_t dx, int32_t dy) const;

    int32_t BSizeX = 0, BSizeY = 0;
    int32_t MinConnected = 0;
    int32_t SwapBrick1 = 0, SwapBrick2 = 0;
    int32_t LoopIndex = 0, LoopedIndex = 0;
    int32_t OriginX = 0, OriginY = 0, CellWidth = 0, CellHeight = 0;
    std::vector<int32_t> Board, StateBoard, FixedBoard, CellValues;
    bool MoveFixed = false, TriggerMoved = false, TriggerDeleted = false;
    int32_t DeletedFixed = -1, DeletedX = -1, DeletedY = -1;
    int32_t MovedFixed = -1, MovedNewX = -1, MovedNewY = -1, MovedOldX = -1, MovedOldY = -1;
    int32_t AddIncrement = 0;
    int32_t SearchBrickType = 0;
    std::vector<int32_t> Bricks;  // found bricks
    std::vector<int32_t> Looped;  // cells of the current cell loop

    // Raises one of the object's own events; none when empty.
    std::function<void(int32_t)> raise;
    // Whether some event hears the board's event; unset, every event is heard.
    std::function<bool(int32_t)> heard;

private:
    size_t index(int64_t x, int64_t y) const { return static_cast<size_t>(x + y * BSizeX); }
    static int32_t wrap(int64_t v, int32_t n) {
        if (n <= 0) return 0;
        int64_t r = v % n;
        return static_cast<int32_t>(r < 0 ? r + n : r);
    }
    void fire(int32_t event) {
        raisedCount++;
        if (raise) raise(event);
    }
    // One step of a line walk: the cell at (x, y) against t.
    void walkCell(int64_t x, int64_t y, int32_t t, int32_t& run, int32_t& found);
    void walkEnd(int32_t run, int32_t& found);
    void searchLines(int32_t t, bool rows);
    void diagonals(int32_t t, int32_t stepX);
    void recordDeletion(int32_t p);
    void exchange(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void cellLoop();

    // Raised events and changed cells since creation: a fall that raises nothing and changes
    // nothing would do the same again.
    uint64_t raisedCount = 0, changeCount = 0;
};

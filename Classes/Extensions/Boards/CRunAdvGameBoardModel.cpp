/*
 * Carries out the board's searches, deletions, moves and loops on parallel arrays that share one
 * cell position as index. Searches collect positions in Bricks, loops collect them in Looped, and
 * handlers of the events raised read these lists through an index. fire runs in the middle of the
 * work, so lists, recorded values and cells must be in order before it is called, and a handler
 * may change the board or start another loop. drop tells from changeCount and raisedCount whether
 * a further fall could still do anything.
 */
#include "Boards/CRunAdvGameBoardModel.h"

#include <algorithm>

namespace {

// Four neighbours of the connected search, eight of the surrounding loop, in their fixed orders.
constexpr int32_t FOUR[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
constexpr int32_t EIGHT[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

}  // namespace

bool AdvGameBoardModel::resize(int32_t w, int32_t h) {
    const int64_t cw = std::max(w, 0), ch = std::max(h, 0);
    // Each side is tested alone as well, because a huge width times a height of 0 is 0. The return
    // comes before any change, so a refused size leaves the board whole.
    if (cw > MAX_CELLS || ch > MAX_CELLS || cw * ch > MAX_CELLS) return false;
    BSizeX = static_cast<int32_t>(cw);
    BSizeY = static_cast<int32_t>(ch);
    const auto n = static_cast<size_t>(cw * ch);
    // The four arrays keep one length, so a position valid in one is valid in all. Bricks, Looped
    // and the swap positions are not reset and may point past a smaller board.
    for (std::vector<int32_t>* a : {&Board, &StateBoard, &FixedBoard, &CellValues}) a->assign(n, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Line searches

void AdvGameBoardModel::walkCell(int64_t x, int64_t y, int32_t t, int32_t& run, int32_t& found) {
    // One step along a line. run counts every matching cell, but Bricks takes only those with mark
    // 0: three in a row with one already marked still make a run of 3, with two positions listed.
    if (getBrick(x, y) == t) {
        run++;
        const int32_t p = getPos(x, y);
        if (markAtPos(p) == 0) Bricks.push_back(p);
        return;
    }
    // The first other cell closes the run. With t = 5 and MinConnected = 3, the cells 5 5 5 2 fire
    // at the 2, before the list is cleared, so the handler can read it.
    if (run >= MinConnected) {
        fire(EV_FOUND);
        found++;
    }
    Bricks.clear();
    run = 0;
}

void AdvGameBoardModel::walkEnd(int32_t run, int32_t& found) {
    // A run that reaches the end of its line meets no other cell to close it, so it is tested
    // here.
    if (run >= MinConnected) {
        fire(EV_FOUND);
        found++;
    }
}

void AdvGameBoardModel::searchLines(int32_t t, bool rows) {
    SearchBrickType = t;
    int32_t found = 0;
    Bricks.clear();
    // Rows from the top, each from the left; or columns from the left, each from the top.
    for (int64_t line = 0; line < (rows ? BSizeY : BSizeX); line++) {
        Bricks.clear();
        int32_t run = 0;
        for (int64_t i = 0; i < (rows ? BSizeX : BSizeY); i++) walkCell(rows ? i : line, rows ? line : i, t, run, found);
        walkEnd(run, found);
        Bricks.clear();
    }
    if (found == 0) fire(EV_NOT_FOUND);
}

void AdvGameBoardModel::diagonals(int32_t t, int32_t stepX) {
    int32_t found = 0;
    // W + H + 2 diagonals: first cells down the left (right) edge from the bottom, then along row 0.
    for (int64_t i = 0; i < static_cast<int64_t>(BSizeX) + BSizeY + 2; i++) {
        Bricks.clear();
        int32_t run = 0;
        const int64_t edge = stepX > 0 ? 0 : static_cast<int64_t>(BSizeX) - 1;
        // On a board 4 wide and 3 high with stepX 1, i = 0, 1, 2 start at (0, 2), (0, 1), (0, 0)
        // and i = 3, 4, 5 at (1, 0), (2, 0), (3, 0); the last three starts lie off the board and
        // walk no cell.
        int64_t x = i < BSizeY ? edge : edge + stepX * (i - BSizeY + 1);
        int64_t y = i < BSizeY ? BSizeY - 1 - i : 0;
        for (; onBoard(x, y); x += stepX, y++) walkCell(x, y, t, run, found);
        walkEnd(run, found);
    }
    if (found == 0) fire(EV_NOT_FOUND);
}

void AdvGameBoardModel::searchDiagonalsLR(int32_t t) { diagonals(t, 1); }
void AdvGameBoardModel::searchDiagonalsRL(int32_t t) { diagonals(t, -1); }

// ---------------------------------------------------------------------------------------------
// Connected search

void AdvGameBoardModel::searchConnected(int32_t x, int32_t y) {
    // Fills outwards from the start, breadth first, over cells of the same value; marks play no
    // part. An empty start cell collects the empty cells connected to it.
    const int32_t t = getBrick(x, y);
    std::vector<uint8_t> visited(static_cast<size_t>(cellCount()), 0);
    std::vector<int32_t> queue;
    const int32_t start = getPos(x, y);
    queue.push_back(start);
    if (checkPos(start)) visited[static_cast<size_t>(start)] = 1;
    Bricks.clear();
    Bricks.push_back(start);
    // No event runs during the fill: the board keeps its size until the end.
    for (size_t head = 0; head < queue.size(); head++) {
        const int32_t p = queue[head];
        const int64_t px = getXbrick(p), py = getYbrick(p);
        for (const auto& d : FOUR) {
            const int32_t q = getPos(px + d[0], py + d[1]);
            if (!checkPos(q) || Board[static_cast<size_t>(q)] != t || visited[static_cast<size_t>(q)] != 0) continue;
            queue.push_back(q);
            Bricks.push_back(q);
            // Set when the cell is queued, not when it is taken out, so a cell reached from two
            // sides is listed once.
            visited[static_cast<size_t>(q)] = 1;
        }
    }
    fire(static_cast<int64_t>(Bricks.size()) < MinConnected ? EV_NOT_FOUND : EV_FOUND);
}

// ---------------------------------------------------------------------------------------------
// Marks and deletions

void AdvGameBoardModel::markCurrentSystem() {
    for (int32_t p : Bricks) setMarkAtPos(p, 1);
}

void AdvGameBoardModel::recordDeletion(int32_t p) {
    if (!TriggerDeleted) return;
    DeletedFixed = fixedAtPos(p);
    DeletedX = getXbrick(p);
    DeletedY = getYbrick(p);
}

void AdvGameBoardModel::deleteMarked() {
    // The cell count is read again for each position, as a handler may resize the board. The cell
    // is already empty and unmarked when EV_DELETED is raised.
    for (int64_t p = 0; p < cellCount(); p++) {
        if (markAtPos(p) != 1) continue;
        recordDeletion(static_cast<int32_t>(p));
        setBrickAtPos(p, 0);
        setMarkAtPos(p, 0);
        if (MoveFixed) setFixedAtPos(p, 0);
        if (TriggerDeleted) fire(EV_DELETED);
    }
}

void AdvGameBoardModel::deleteBrick(int32_t x, int32_t y) {
    if (TriggerDeleted) {
        DeletedFixed = getFixed(x, y);
        DeletedX = x;
        DeletedY = y;
    }
    setBrick(x, y, 0);
    if (TriggerDeleted) fire(EV_DELETED);
}

void AdvGameBoardModel::deleteHorizontal(int32_t r, int32_t mode) {
    for (int64_t x = 0; x < BSizeX; x++) {
        if (!onBoard(x, r)) continue;
        recordDeletion(getPos(x, r));
        setBrick(x, r, 0);
        if (MoveFixed) setFixed(x, r, 0);
        if (TriggerDeleted) fire(EV_DELETED);
    }
    // Moves with a cell off the board do nothing: the loops start at the board's edge.
    if (mode == 2) {
        // Mode 2 closes the gap from below: in each column the brick of row r + 1 goes to r first,
        // then that of r + 2 to r + 1, into the cell just vacated.
        for (int64_t x = 0; x < BSizeX; x++)
            for (int64_t j = std::max<int64_t>(r, 0); j + 1 < BSizeY; j++) moveBrick(x, j + 1, x, j);
    } else if (mode == 1 && r > 0) {
        // Mode 1 closes it from above: for r = 2, row 1 goes to 2, then row 0 to 1, and row 0 ends
        // empty. Row 0 itself has nothing above it, hence r > 0.
        for (int64_t x = 0; x < BSizeX; x++)
            for (int64_t n = std::min<int64_t>(r, BSizeY - 1); n >= 1; n--) moveBrick(x, n - 1, x, n);
    }
}

void AdvGameBoardModel::deleteVertical(int32_t k, int32_t mode) {
    for (int64_t y = 0; y < BSizeY; y++) {
        if (!onBoard(k, y)) continue;
        recordDeletion(getPos(k, y));
        setBrick(k, y, 0);
        if (MoveFixed) setFixed(k, y, 0);
        if (TriggerDeleted) fire(EV_DELETED);
    }
    if (mode == 2) {
        for (int64_t y = 0; y < BSizeY; y++)
            for (int64_t j = std::max<int64_t>(k, 0); j + 1 < BSizeX; j++) moveBrick(j + 1, y, j, y);
    } else if (mode == 1 && k > 0) {
        for (int64_t y = 0; y < BSizeY; y++)
            for (int64_t n = std::min<int64_t>(k, BSizeX - 1); n >= 1; n--) moveBrick(n - 1, y, n, y);
    }
}

// ---------------------------------------------------------------------------------------------
// Moves and falls

void AdvGameBoardModel::moveBrick(int64_t sx, int64_t sy, int64_t dx, int64_t dy) {
    if (!onBoard(sx, sy) || !onBoard(dx, dy)) return;
    const bool moved = TriggerMoved;
    // The details are taken before the cells change, and the flag is kept in moved so that one
    // value governs both the recording and the event.
    if (moved) {
        MovedFixed = getFixed(sx, sy);
        MovedNewX = static_cast<int32_t>(dx);
        MovedNewY = static_cast<int32_t>(dy);
        MovedOldX = static_cast<int32_t>(sx);
        MovedOldY = static_cast<int32_t>(sy);
    }
    const bool deleted = TriggerDeleted && getBrick(dx, dy) != 0;
    if (deleted) {
        DeletedFixed = getFixed(dx, dy);
        DeletedX = static_cast<int32_t>(dx);
        DeletedY = static_cast<int32_t>(dy);
    }
    const int32_t before[4] = {getBrick(sx, sy), getBrick(dx, dy), getFixed(sx, sy), getFixed(dx, dy)};
    setBrick(dx, dy, getBrick(sx, sy));
    setBrick(sx, sy, 0);
    if (MoveFixed) {
        setFixed(dx, dy, getFixed(sx, sy));
        setFixed(sx, sy, 0);
    }
    // A move that leaves all four values alike, such as empty onto empty without fixed values, is
    // not counted, although EV_MOVED may still be raised; drop relies on this difference.
    if (before[0] != getBrick(sx, sy) || before[1] != getBrick(dx, dy) || before[2] != getFixed(sx, sy) ||
        before[3] != getFixed(dx, dy))
        changeCount++;
    if (moved) fire(EV_MOVED);
    if (deleted) fire(EV_DELETED);
}

// One step of one cell. Going up from the second lowest row lets a whole stack sink together, yet
// moves no brick twice: 5 0 0 from the top becomes 0 5 0.
void AdvGameBoardModel::fall() {
    for (int64_t x = 0; x < BSizeX; x++)
        for (int64_t y = static_cast<int64_t>(BSizeY) - 2; y >= 0; y--)
            if (getBrick(x, y + 1) == 0) moveBrick(x, y, x, y + 1);
}

void AdvGameBoardModel::fallUp() {
    for (int64_t x = 0; x < BSizeX; x++)
        for (int64_t y = 0; y + 1 < BSizeY; y++)
            if (getBrick(x, y) == 0) moveBrick(x, y + 1, x, y);
}

void AdvGameBoardModel::fallLeft() {
    for (int64_t y = 0; y < BSizeY; y++)
        for (int64_t x = 0; x + 1 < BSizeX; x++)
            if (getBrick(x, y) == 0) moveBrick(x + 1, y, x, y);
}

void AdvGameBoardModel::fallRight() {
    for (int64_t y = 0; y < BSizeY; y++)
        for (int64_t x = static_cast<int64_t>(BSizeX) - 2; x >= 0; x--)
            if (getBrick(x + 1, y) == 0) moveBrick(x, y, x + 1, y);
}

void AdvGameBoardModel::drop(int32_t n, void (AdvGameBoardModel::*once)()) {
    // Without a heard callback the events count as heard, so falls that raise events go on until n
    // is reached.
    const bool listened = !heard || heard(EV_MOVED) || heard(EV_DELETED);
    for (int32_t i = 0; i < n; i++) {
        const uint64_t raised = raisedCount, changed = changeCount;
        (this->*once)();
        // A fall that changed nothing, and whose events (if any) no event hears, leaves the board
        // as the next would.
        if (changed == changeCount && (raised == raisedCount || !listened)) return;
    }
}

// ---------------------------------------------------------------------------------------------
// Swap, insertion, shifts

void AdvGameBoardModel::exchange(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t b = getBrick(x1, y1);
    setBrick(x1, y1, getBrick(x2, y2));
    setBrick(x2, y2, b);
    if (MoveFixed) {
        const int32_t f = getFixed(x1, y1);
        setFixed(x1, y1, getFixed(x2, y2));
        setFixed(x2, y2, f);
    }
    changeCount++;
    if (!TriggerMoved) return;
    // Two moves are reported, one for each brick. The cells are already exchanged, so the fixed
    // value is read from the new place.
    const int32_t cells[2][4] = {{x1, y1, x2, y2}, {x2, y2, x1, y1}};
    for (const auto& c : cells) {
        MovedFixed = getFixed(c[0], c[1]);
        MovedNewX = c[0];
        MovedNewY = c[1];
        MovedOldX = c[2];
        MovedOldY = c[3];
        fire(EV_MOVED);
    }
}

void AdvGameBoardModel::swap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Stored before the test, so a refused swap replaces the former pair and undoSwap then does
    // nothing.
    SwapBrick1 = getPos(x1, y1);
    SwapBrick2 = getPos(x2, y2);
    if (checkPos(SwapBrick1) && checkPos(SwapBrick2)) exchange(x1, y1, x2, y2);
}

void AdvGameBoardModel::undoSwap() {
    if (!checkPos(SwapBrick1) || !checkPos(SwapBrick2)) return;
    // An exchange undoes itself, and the pair is kept, so a second call makes the swap again.
    exchange(getXbrick(SwapBrick1), getYbrick(SwapBrick1), getXbrick(SwapBrick2), getYbrick(SwapBrick2));
}

void AdvGameBoardModel::insertBrick(int32_t x, int32_t y, int32_t value) {
    const int64_t n = cellCount();
    const int32_t p = getPos(x, y);
    bool fellOff = false;
    if (TriggerDeleted && getBrickAtPos(n - 1) != 0) {
        DeletedFixed = fixedAtPos(n - 1);
        DeletedX = getXbrick(static_cast<int32_t>(n - 1));
        DeletedY = getYbrick(static_cast<int32_t>(n - 1));
        fellOff = true;
    }
    // Goes back from the end, so no brick but the last one is overwritten: inserting 9 at position
    // 1 of 1 2 3 4 gives 1 9 2 3.
    for (int64_t i = n - 2; i >= std::max(p, 0); i--) {
        const auto a = static_cast<int32_t>(i), b = static_cast<int32_t>(i + 1);
        moveBrick(getXbrick(a), getYbrick(a), getXbrick(b), getYbrick(b));
    }
    if (checkPos(p)) {
        setBrickAtPos(p, value);
        if (MoveFixed) setFixedAtPos(p, 0);
        changeCount++;
    }
    if (fellOff) fire(EV_DELETED);
}

void AdvGameBoardModel::shiftHorizontal(int32_t r, int32_t n) {
    std::vector<int32_t> bricks, fixeds;
    for (int64_t j = 0; j < BSizeX; j++) {
        // The line is copied before any cell is written, as the cells take their values from
        // elsewhere in it: with n = 1 the row 1 2 3 4 becomes 4 1 2 3.
        bricks.push_back(getBrick(wrapX(j - n), r));
        fixeds.push_back(getFixed(wrapX(j - n), r));
    }
    // The copied length is a second limit, in case a handler widens the board.
    for (int64_t j = 0; j < BSizeX && j < static_cast<int64_t>(bricks.size()); j++) {
        if (TriggerMoved) {
            // The event tells where the old brick of column j goes; the write below fills column j
            // with the brick that arrives.
            MovedOldX = static_cast<int32_t>(j);
            MovedOldY = r;
            MovedNewX = wrapX(n + j);
            MovedNewY = r;
            MovedFixed = getFixed(j, r);
        }
        setBrick(j, r, bricks[static_cast<size_t>(j)]);
        if (MoveFixed) setFixed(j, r, fixeds[static_cast<size_t>(j)]);
        if (TriggerMoved) fire(EV_MOVED);
    }
}

void AdvGameBoardModel::shiftVertical(int32_t k, int32_t n) {
    std::vector<int32_t> bricks, fixeds;
    for (int64_t j = 0; j < BSizeY; j++) {
        bricks.push_back(getBrick(k, wrapY(j - n)));
        fixeds.push_back(getFixed(k, wrapY(j - n)));
    }
    for (int64_t j = 0; j < BSizeY && j < static_cast<int64_t>(bricks.size()); j++) {
        if (TriggerMoved) {
            MovedOldX = k;
            MovedOldY = static_cast<int32_t>(j);
            MovedNewX = k;
            MovedNewY = wrapY(n + j);
            // Cell j has not been written yet, so this reads the fixed value that leaves it.
            MovedFixed = getFixed(k, j);
        }
        setBrick(k, j, bricks[static_cast<size_t>(j)]);
        if (MoveFixed) setFixed(k, j, fixeds[static_cast<size_t>(j)]);
        if (TriggerMoved) fire(EV_MOVED);
    }
}

void AdvGameBoardModel::importFixed(int32_t fixedValue) {
    // On 12 cells the first import goes to position 11, the next to 10.
    setFixedAtPos(cellCount() - 1 - AddIncrement, fixedValue);
    if (AddIncrement < INT32_MAX) AddIncrement++;
}

// ---------------------------------------------------------------------------------------------
// Loops

void AdvGameBoardModel::loopFoundBricks() {
    // The size is read again on each pass, since a handler may start a search that refills Bricks.
    for (size_t i = 0; i < Bricks.size(); i++) {
        LoopIndex = static_cast<int32_t>(i);
        fire(EV_FOUND_LOOP);
    }
}

void AdvGameBoardModel::cellLoop() {
    // An inner loop replaces the list: this one goes on over the new list from its own index.
    for (size_t i = 0; i < Looped.size(); i++) {
        LoopedIndex = static_cast<int32_t>(i);
        fire(EV_CELL_LOOP);
    }
}

void AdvGameBoardModel::loopEntireBoard() {
    Looped.clear();
    for (int64_t p = 0; p < cellCount(); p++) Looped.push_back(static_cast<int32_t>(p));
    cellLoop();
}

void AdvGameBoardModel::loopBoardOfType(int32_t t) {
    Looped.clear();
    // The matching cells are listed before the first event, so bricks changed by handlers do not
    // alter which cells are visited.
    for (int64_t p = 0; p < cellCount(); p++)
        if (Board[static_cast<size_t>(p)] == t) Looped.push_back(static_cast<int32_t>(p));
    cellLoop();
}

void AdvGameBoardModel::loopSurrounding(int32_t x, int32_t y) {
    Looped.clear();
    for (const auto& d : EIGHT) {
        const int64_t nx = static_cast<int64_t>(x) + d[0], ny = static_cast<int64_t>(y) + d[1];
        if (onBoard(nx, ny)) Looped.push_back(getPos(nx, ny));
    }
    cellLoop();
}

void AdvGameBoardModel::loopHorizontal(int32_t r) {
    Looped.clear();
    for (int64_t x = 0; x < BSizeX; x++) Looped.push_back(getPos(x, r));
    cellLoop();
}

void AdvGameBoardModel::loopVertical(int32_t k) {
    Looped.clear();
    for (int64_t y = 0; y < BSizeY; y++) Looped.push_back(getPos(k, y));
    cellLoop();
}

void AdvGameBoardModel::clear(int32_t t) { std::fill(Board.begin(), Board.end(), t); }

// ---------------------------------------------------------------------------------------------
// Fall tests

bool AdvGameBoardModel::canFall(int32_t x, int32_t y, int32_t dx, int32_t dy) const {
    const int32_t b = getBrick(x, y);
    if (b == -1 || b == 0) return false;
    int64_t cx = static_cast<int64_t>(x) + dx, cy = static_cast<int64_t>(y) + dy;
    if (!onBoard(cx, cy)) return false;
    // Looks past neighbouring bricks for a gap anywhere ahead: downwards from the 5, 5 3 0 is true
    // and 5 3 4 is false. dx and dy must not both be 0, or the loop would not end.
    for (cx = x, cy = y; onBoard(cx, cy); cx += dx, cy += dy)
        if (getBrick(cx, cy) == 0) return true;
    return false;
}

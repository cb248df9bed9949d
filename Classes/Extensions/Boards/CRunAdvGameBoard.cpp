/*
 * Connects the board model to the event program. Creation reads the settings from the data block
 * and gives the model two callbacks, one that raises an event on the host and one that asks
 * whether an event is heard. Actions read their parameters and call the model, which raises events
 * in the middle of its work; expressions evaluated while such an event is handled read the model's
 * current loop indices and its last recorded move or deletion. Pixel positions come from the
 * model's origin and cell size, computed in 64 bits and cut to 32.
 */
#include "Boards/CRunAdvGameBoard.h"

#include "Boards/BoardBytes.h"

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "Log.h"

namespace {


// The low 32 bits, as the engine's integer arithmetic wraps.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

constexpr const char* REFUSED_SIZE = "AdvGameBoard: a board of more than 1048576 cells is refused";

}  // namespace

bool CRunAdvGameBoard::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    // Zeroed first, so a null file yields a board of 0 by 0 cells with the three options off.
    uint8_t b[BLOCK_SIZE] = {};
    for (int32_t i = 0; file != nullptr && i < BLOCK_SIZE && file->has(1); i++) b[i] = file->readAByte();
    if (!board.resize(boardbytes::readI32(b + 8), boardbytes::readI32(b + 12))) {
        platform::logLine(REFUSED_SIZE);
        // A refused resize changes nothing, so the empty board is set explicitly.
        board.resize(0, 0);
    }
    board.MinConnected = boardbytes::readI32(b + 16);
    board.OriginX = boardbytes::readI32(b + 20);
    board.OriginY = boardbytes::readI32(b + 24);
    board.CellWidth = boardbytes::readI32(b + 28);
    board.CellHeight = boardbytes::readI32(b + 32);
    board.MoveFixed = b[36] != 0;
    board.TriggerMoved = b[37] != 0;
    board.TriggerDeleted = b[38] != 0;
    // Both callbacks capture this object, so the model must not be copied to where it could
    // outlive it. The event parameter is fetched when the event is raised, not when the callback
    // is installed.
    board.raise = [this](int32_t event) {
        if (ho != nullptr) ho->generateEvent(event, ho->getEventParam());
    };
    // drop asks this before its first step; a false answer lets it stop at a fall that changes
    // nothing, even if that fall raised events.
    board.heard = [this](int32_t event) { return rh != nullptr && rh->eventExtensionHeard(ho, event); };
    return true;
}

int32_t CRunAdvGameBoard::handleRunObject() {
    // importFixed counts back from the last cell by this number, so the next import starts at the
    // last cell again.
    board.AddIncrement = 0;
    return 0;
}

CObject* CRunAdvGameBoard::CObjectFromFixed(int32_t fixedValue) const {
    return rh != nullptr ? rh->getLiveObjectFromFixed(fixedValue) : nullptr;
}

void CRunAdvGameBoard::positionBricks() {
    for (int64_t p = 0; p < board.cellCount(); p++) {
        const int32_t f = board.fixedAtPos(p);
        if (f <= 0) continue;
        CObject* o = CObjectFromFixed(f);
        // An object without roc is passed over, since the changed mark set below is kept there.
        if (o == nullptr || !o->roc) continue;
        const auto q = static_cast<int32_t>(p);
        // Origin 100 and width 32 put column 3 at 196. The 64-bit product cannot overflow before
        // wrap32 cuts it.
        o->hoX = wrap32(static_cast<int64_t>(board.OriginX) + static_cast<int64_t>(board.getXbrick(q)) * board.CellWidth);
        o->hoY = wrap32(static_cast<int64_t>(board.OriginY) + static_cast<int64_t>(board.getYbrick(q)) * board.CellHeight);
        o->roc->rcChanged = 1;
    }
}

void CRunAdvGameBoard::setBoardSize(int32_t w, int32_t h) {
    // A successful resize also empties the cells, even when the size stays the same.
    if (!board.resize(w, h)) platform::logLine(REFUSED_SIZE);
}

int32_t CRunAdvGameBoard::columnOfPixel(int32_t x) const {
    const int64_t w = board.CellWidth != 0 ? board.CellWidth : 1;
    // The quotient is cut toward zero: with origin 100 and width 32, pixel 170 gives 70 / 32 = 2,
    // and pixel 80 gives -20 / 32 = 0.
    return wrap32((static_cast<int64_t>(x) - board.OriginX) / w);
}
int32_t CRunAdvGameBoard::rowOfPixel(int32_t y) const {
    const int64_t h = board.CellHeight != 0 ? board.CellHeight : 1;
    return wrap32((static_cast<int64_t>(y) - board.OriginY) / h);
}
int32_t CRunAdvGameBoard::snapX(int32_t x) const {
    const int64_t w = board.CellWidth != 0 ? board.CellWidth : 1;
    // The remainder has the sign of the distance: with origin 100 and width 32, pixel 170 goes
    // back 6 to 164, while pixel 80 goes forward 20 to 100.
    return wrap32(x - (static_cast<int64_t>(x) - board.OriginX) % w);
}
int32_t CRunAdvGameBoard::snapY(int32_t y) const {
    const int64_t h = board.CellHeight != 0 ? board.CellHeight : 1;
    return wrap32(y - (static_cast<int64_t>(y) - board.OriginY) % h);
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool CRunAdvGameBoard::condition(int32_t num, CCndExtension* cnd) {
    auto param = [&](int32_t n) { return cnd != nullptr && rh != nullptr ? cnd->getParamExpression(rh, n) : 0; };
    switch (num) {
        // These numbers answer true without looking at the board or reading a parameter.
        case 0:
        case 1:
        case 2:
        case 3:
        case 8:
        case 9: return true;
        case 4:
        case 5:
        case 6:
        case 7: {
            // Column and row steps for conditions 4 to 7: up, down, left and right, found with num
            // - 4.
            static constexpr int32_t DIRECTIONS[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
            const int32_t x = param(0);
            const int32_t y = param(1);
            return board.canFall(x, y, DIRECTIONS[num - 4][0], DIRECTIONS[num - 4][1]);
        }
        case 10: {
            const int32_t x = param(0);
            const int32_t y = param(1);
            return board.getBrick(x, y) == 0;
        }
        default: return false;
    }
}

void CRunAdvGameBoard::action(int32_t num, CActExtension* act) {
    // Even the actions without parameters do nothing until rh is set.
    if (act == nullptr || rh == nullptr) return;
    // Parameters are read in order, each once.
    auto p = [&](int32_t n) { return act->getParamExpression(rh, n); };
    AdvGameBoardModel& b = board;
    switch (num) {
        case 0:
        case 18:
        case 40: {
            // C++ leaves the order of call arguments open but initialises declarators from left to
            // right, so the parameters go through locals to be read in order.
            const int32_t x = p(0), y = p(1), v = p(2);
            if (num == 0) b.setBrick(x, y, v);
            else if (num == 18) b.setFixed(x, y, v);
            else b.setCellValue(x, y, v);
            return;
        }
        // clear fills Board alone, so the fixed values and cell values stay as they were.
        case 1: b.clear(0); return;
        case 2: {
            const int32_t w = p(0), h = p(1);
            setBoardSize(w, h);
            return;
        }
        case 3: b.MinConnected = p(0); return;
        case 4: b.searchHorizontal(p(0)); return;
        case 5: b.searchVertical(p(0)); return;
        case 6: b.searchDiagonalsLR(p(0)); return;
        case 16: b.searchDiagonalsRL(p(0)); return;
        case 7:
        case 13:
        case 24:
        case 29:
        case 30:
        case 41:
        case 8:
        case 9:
        case 42:
        case 43: {
            const int32_t u = p(0), v = p(1);
            switch (num) {
                case 7: b.searchConnected(u, v); break;
                case 13: b.markUsed(u, v); break;
                case 24: b.loopSurrounding(u, v); break;
                case 29:
                    b.OriginX = u;
                    b.OriginY = v;
                    break;
                case 30: b.setCellDimensions(u, v); break;
                case 41: b.deleteBrick(u, v); break;
                case 8: b.deleteHorizontal(u, v); break;
                case 9: b.deleteVertical(u, v); break;
                case 42: b.shiftHorizontal(u, v); break;
                // Only 43 gets here, as the outer labels admit no other number.
                default: b.shiftVertical(u, v); break;
            }
            return;
        }
        case 10:
        case 33: {
            const int32_t x1 = p(0), y1 = p(1), x2 = p(2), y2 = p(3);
            if (num == 10) b.swap(x1, y1, x2, y2);
            else b.moveBrick(x1, y1, x2, y2);
            return;
        }
        // The parameter is the largest number of single-cell falls; drop may stop sooner once a
        // fall changes nothing.
        case 11: b.drop(p(0), &AdvGameBoardModel::fall); return;
        case 37: b.drop(p(0), &AdvGameBoardModel::fallUp); return;
        case 38: b.drop(p(0), &AdvGameBoardModel::fallLeft); return;
        case 39: b.drop(p(0), &AdvGameBoardModel::fallRight); return;
        case 12: b.fall(); return;
        case 34: b.fallUp(); return;
        case 35: b.fallLeft(); return;
        case 36: b.fallRight(); return;
        case 14: b.deleteMarked(); return;
        case 15: b.undoSwap(); return;
        case 17: b.loopFoundBricks(); return;
        case 19: {
            // A null object is skipped and uses up no cell.
            CObject* o = act->getParamObject(rh, 0);
            if (o != nullptr) b.importFixed(o->fixedValue());
            return;
        }
        case 20: b.markCurrentSystem(); return;
        case 21: b.markCurrentBrick(); return;
        case 22: b.loopEntireBoard(); return;
        case 23: b.loopBoardOfType(p(0)); return;
        case 25: b.loopHorizontal(p(0)); return;
        case 26: b.loopVertical(p(0)); return;
        case 27: b.clear(p(0)); return;
        case 28: {
            const int32_t x = p(0), y = p(1), v = p(2);
            b.insertBrick(x, y, v);
            return;
        }
        case 31: b.MoveFixed = true; return;
        case 32: b.MoveFixed = false; return;
        case 44: positionBricks(); return;
        default: return;
    }
}

CValue* CRunAdvGameBoard::expression(int32_t num) {
    // answer and its arg helper use ho without a test, so it is tested here.
    if (rh == nullptr || ho == nullptr) return nullptr;
    return rh->getTempValue(answer(num));
}

int32_t CRunAdvGameBoard::answer(int32_t num) {
    const AdvGameBoardModel& b = board;
    // Parameters are read with the host, each once, in order.
    auto arg = [&] {
        // No index is passed, so the order of the arg calls decides which parameter each one
        // reads.
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getInt() : 0;
    };
    auto inList = [](const std::vector<int32_t>& list, int64_t i) {
        return i >= 0 && i < static_cast<int64_t>(list.size());
    };
    switch (num) {
        case 0: {
            const int32_t x = arg(), y = arg();
            return b.getBrick(x, y);
        }
        case 1: return b.BSizeX;
        case 2: return b.BSizeY;
        case 3: return static_cast<int32_t>(b.Bricks.size());
        case 4:
        case 5: {
            const int32_t n = arg();
            if (!inList(b.Bricks, n)) return -1;
            const int32_t p = b.Bricks[static_cast<size_t>(n)];
            return num == 4 ? b.getXbrick(p) : b.getYbrick(p);
        }
        case 6:
        case 14: return b.SearchBrickType;
        case 7: {
            const int32_t row = arg();
            int32_t count = 0;
            for (int64_t x = 0; x < b.BSizeX; x++) count += b.getBrick(x, row) != 0 ? 1 : 0;
            return count;
        }
        case 8: {
            const int32_t column = arg();
            int32_t count = 0;
            for (int64_t y = 0; y < b.BSizeY; y++) count += b.getBrick(column, y) != 0 ? 1 : 0;
            return count;
        }
        case 9: {
            const int32_t x = arg(), y = arg(), v = arg();
            int32_t count = 0;
            // The middle cell is left out, so the count runs from 0 to 8. The 64-bit steps keep x
            // + 1 from overflowing at the largest x.
            for (int64_t dy = -1; dy <= 1; dy++)
                for (int64_t dx = -1; dx <= 1; dx++)
                    if ((dx != 0 || dy != 0) && b.getBrick(x + dx, y + dy) == v) count++;
            return count;
        }
        case 10: {
            int32_t count = 0;
            for (int32_t v : b.Board) count += v != 0 ? 1 : 0;
            return count;
        }
        case 11: {
            // Reads the found-brick loop index as a position; n only has to be below the cell
            // loop's size.
            const int32_t n = arg();
            return n < static_cast<int64_t>(b.Looped.size()) && b.checkPos(b.LoopIndex) ? b.fixedAtPos(b.LoopIndex) : -1;
        }
        case 12: return b.getXbrick(AdvGameBoardModel::entryOrZero(b.Bricks, b.LoopIndex));
        case 13: return b.getYbrick(AdvGameBoardModel::entryOrZero(b.Bricks, b.LoopIndex));
        case 15:
            return inList(b.Bricks, b.LoopIndex) ? b.fixedAtPos(b.Bricks[static_cast<size_t>(b.LoopIndex)]) : -1;
        case 16: {
            const int32_t x = arg(), y = arg();
            return b.getFixed(x, y);
        }
        case 17:
        case 25: return b.LoopIndex;
        case 18:
        case 19:
        case 20: {
            const int32_t f = arg();
            for (int64_t p = 0; p < b.cellCount(); p++) {
                // The lowest position wins when several cells hold the value; 18 gives its column,
                // 19 its row and 20 its brick.
                if (b.FixedBoard[static_cast<size_t>(p)] != f) continue;
                const auto q = static_cast<int32_t>(p);
                return num == 18 ? b.getXbrick(q) : num == 19 ? b.getYbrick(q) : b.getBrickAtPos(q);
            }
            return -1;
        }
        // The cell loop has its own list and index, Looped and LoopedIndex, so it can run inside a
        // found-brick loop without disturbing that loop's expressions.
        case 21: return b.getXbrick(AdvGameBoardModel::entryOrZero(b.Looped, b.LoopedIndex));
        case 22: return b.getYbrick(AdvGameBoardModel::entryOrZero(b.Looped, b.LoopedIndex));
        case 23: return b.getBrickAtPos(AdvGameBoardModel::entryOrZero(b.Looped, b.LoopedIndex));
        case 24:
            return inList(b.Looped, b.LoopedIndex) ? b.fixedAtPos(b.Looped[static_cast<size_t>(b.LoopedIndex)]) : -1;
        case 26: return columnOfPixel(arg());
        case 27: return rowOfPixel(arg());
        case 28: return snapX(arg());
        case 29: return snapY(arg());
        case 30: return b.OriginX;
        case 31: return b.OriginY;
        case 32: return b.CellWidth;
        case 33: return b.CellHeight;
        case 34: {
            const int32_t x = arg(), y = arg();
            return b.getCellValue(x, y);
        }
        // The reverse of expression 26: it gives the left edge of a column, and columns off the
        // board are computed as well; origin 100 and width 32 put column -1 at 68.
        case 35: return wrap32(static_cast<int64_t>(b.OriginX) + static_cast<int64_t>(arg()) * b.CellWidth);
        case 36: return wrap32(static_cast<int64_t>(b.OriginY) + static_cast<int64_t>(arg()) * b.CellHeight);
        // These hold the last recorded move; while TriggerMoved is set, the model overwrites them
        // before it raises a moved event.
        case 37: return b.MovedFixed;
        case 38: return b.MovedNewX;
        case 39: return b.MovedNewY;
        case 40: return b.MovedOldX;
        case 41: return b.MovedOldY;
        case 42: return b.DeletedFixed;
        case 43: return b.DeletedX;
        case 44: return b.DeletedY;
        default: return 0;
    }
}

void CRunAdvGameBoard::dumpFields(DumpSink& sink) {
    sink.openObject("board");
    sink.integer("width", board.BSizeX);
    sink.integer("height", board.BSizeY);
    sink.openList("bricks");
    // One inner list per row, from row 0; the closes after the loop end the brick list and then
    // the board object.
    for (int64_t y = 0; y < board.BSizeY; y++) {
        sink.openList("");
        for (int64_t x = 0; x < board.BSizeX; x++) sink.integer("", board.getBrick(x, y));
        sink.close();
    }
    sink.close();
    sink.close();
}

// The match board object ("AdvGameBoard"): a board of integer cells for tile-matching and
// falling-block games (AdvGameBoardModel) driven by the event program through 11 conditions, 45
// actions and 45 expressions. Its events are raised through the host with the host's current event
// parameter. It draws nothing.
#pragma once

#include <cstdint>

#include "Boards/CRunAdvGameBoardModel.h"
#include "CRunExtension.h"

class CObject;

class CRunAdvGameBoard : public CRunExtension {
public:
    // Bytes of the data block that are read; a shorter block reads zeros for the rest.
    static constexpr int32_t BLOCK_SIZE = 39;

    int32_t getNumberOfConditions() override { return 11; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The live object of the frame with the fixed value, or null.
    CObject* CObjectFromFixed(int32_t fixedValue) const;
    // Places the bound objects on the pixel grid (action 44).
    void positionBricks();
    // Action 2: refused with a log line (the board stays) beyond the largest board.
    void setBoardSize(int32_t w, int32_t h);
    // Expressions 26 to 29 (a cell size of 0 counts as 1).
    int32_t columnOfPixel(int32_t x) const;
    int32_t rowOfPixel(int32_t y) const;
    int32_t snapX(int32_t x) const;
    int32_t snapY(int32_t y) const;

    AdvGameBoardModel board;

private:
    int32_t answer(int32_t num);
};

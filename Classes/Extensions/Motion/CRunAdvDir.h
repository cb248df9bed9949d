// The direction and distance arithmetic object ("AdvDir"): directions and distances in a number of
// directions the game chooses (NumDir, counted counter-clockwise from the right, frame y growing
// downwards), and a list of objects ranked by their distance from a point, of which the events ask
// the n-th nearest.
//
// The list's two arrays only grow: action 1 starts the list afresh by moving its end back, and
// entries at and past the end are stale and ignored, so only action 2 appending past what they ever
// held makes them longer. A game that adds without end with action 2 alone grows them without end;
// that is how the list is meant to be used, and it is kept.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CRunExtension.h"

class CObject;

class CRunAdvDir : public CRunExtension {
public:
    enum : int32_t { CND_COMP_DIST = 0, CND_COMP_DIR = 1, CONDITIONS = 2 };
    enum : int32_t { ACT_SET_NUM_DIR = 0, ACT_GET_OBJECTS = 1, ACT_ADD_OBJECTS = 2, ACT_RESET = 3 };
    enum : int32_t { EXP_NUM_DIR = 0, EXP_DIRECTION = 1, EXP_DISTANCE = 2, EXP_LONG_DIR = 3, EXP_LONG_DIST = 4,
                     EXP_ROTATE = 5, EXP_DIR_DIFF_ABS = 6, EXP_DIR_DIFF = 7, EXP_GET_FIXED_OBJ = 8,
                     EXP_GET_DIST_OBJ = 9, EXP_X_MOV = 10, EXP_Y_MOV = 11, EXP_DIR_BASE = 12 };
    // The data block: 8 bytes, then the number of directions as decimal text in 32 bytes.
    static constexpr int32_t BLOCK_SIZE = 40;
    static constexpr int32_t TEXT_OFFSET = 8, TEXT_SIZE = 32;

    int32_t getNumberOfConditions() override { return CONDITIONS; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // NumDir as stored: a value below 1 becomes 1, so that every whole direction is 0 and nothing
    // divides by 0.
    void setNumDir(int32_t n) { NumDir = n < 1 ? 1 : n; }

    // The exact direction from point 1 to point 2, in 0 .. NumDir, with fraction.
    float exactDirection(double x1, double y1, double x2, double y2) const;
    // v brought into 0 .. NumDir - 1.
    int64_t wrapped(int64_t v) const;
    int64_t rotate(int64_t c, int64_t t, int64_t s) const;
    int64_t dirDiffAbs(int64_t a, int64_t b) const;
    int64_t dirDiff(int64_t a, int64_t b) const;
    // The listing index of the n-th nearest listed object (n out of range: the farthest); -1 when
    // the list is empty.
    int32_t nthNearest(int32_t n);

    int32_t NumDir = 1;
    std::vector<float> Distance;   // of each listed object; entries at and past CurrentObject are stale
    std::vector<int32_t> FFixed;   // fixed value of each listed object, same index as Distance
    int32_t CurrentObject = 0;     // objects listed
    double EventCount = -1.0;      // the loop counter at the last listing by action 1
    int16_t LastX = 0, LastY = 0;  // the point of the last listing by action 1

private:
    void list(CObject* ho, double px, double py);
    std::vector<std::pair<float, int32_t>> order;  // scratch of nthNearest, kept to reuse its memory
};

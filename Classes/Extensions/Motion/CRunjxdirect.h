// The 32-direction calculator ("jxdirect"): turns objects toward a direction or a point by a
// limited step, adds a push vector to an object's direction and speed, and converts between
// directions (0 right, 8 up, 16 left, 24 down), vector components and lengths. Angles use 3.1416
// for pi and 6.2832 for two pi. No conditions; draws nothing; its data block is not read.
#pragma once

#include <cstdint>

#include "CRunExtension.h"

class CObject;

class CRunjxdirect : public CRunExtension {
public:
    enum : int32_t { ACT_SET_TURN = 0, ACT_TURN_TO_DIRECTION = 1, ACT_TURN_TO_POSITION = 2, ACT_ADD_DIR = 3,
                     ACT_ANGLE_SET = 4 };
    enum : int32_t { EXP_XY_TO_DIR = 0, EXP_XY_TO_SPEED = 1, EXP_DIRECTION_TO_X = 2, EXP_DIRECTION_TO_Y = 3,
                     EXP_TURN_TOWARD = 4 };

    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The direction in 0 to 31: the remainder by 32, plus 32 when negative.
    static int32_t normalised(int64_t dir);
    // The angle in radians a direction stands for.
    static double angleOf(int64_t dir);
    // From direction u toward t by at most `step` the shorter way (an exact half turn goes
    // counter-clockwise); the answer is not normalised.
    static int64_t turn(int64_t u, int64_t t, int64_t step);
    // The direction of a vector (x right, y up): 0 to 32.
    static int32_t directionOf(double x, double y);

    int32_t angle_to_turn = 1;  // largest turn of one turning action
    int32_t dir_to_add = 16;    // direction of the push vector, 0 to 31

private:
    // Turns the object's direction toward t by angle_to_turn, normalised.
    void turnObject(CObject* ho, int64_t t);
    void addDir(CObject* ho, int32_t length);
};

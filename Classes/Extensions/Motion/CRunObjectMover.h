// The object mover: an invisible rectangle that carries what lies in it. Whenever it has moved
// since the previous tick, every other object lying inside the rectangle where it was is moved by
// the same offset, through its movement's position setters when it has one.
#pragma once

#include <cstdint>

#include "CRunExtension.h"

class CObject;

class CRunObjectMover : public CRunExtension {
public:
    int32_t getNumberOfConditions() override { return 1; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // Whether the object lies inside the rectangle at the previous position (its hot spot taken as
    // its left and top, right and bottom compared strictly).
    bool contains(const CObject* o) const;

    int16_t enabled = 0;
    int32_t previousX = 0, previousY = 0;
};

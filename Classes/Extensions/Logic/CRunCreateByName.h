// The create-by-name object ("CreateByName"): events create an object, or a run-time backdrop, from
// the name of its object type, at a position or at coordinates, on a layer; an expression tells the
// name of an object from its fixed value. No data block, no conditions, no state, nothing drawn.
#pragma once

#include <cstdint>
#include <string_view>

#include "CRunExtension.h"

class CRunCreateByName : public CRunExtension {
public:
    // The first object type of the run of that exact name is created at (x, y) on the layer (from 0;
    // held to -1 up to the frame's last layer, -1 being the creation default), as the create action
    // creates it: it joins the event's selection. It is tied to no level object.
    void createObject(std::u16string_view name, int32_t x, int32_t y, int32_t layer);
    // The first backdrop level object of that exact name, layer after layer, gives its image to a
    // run-time backdrop at (x, y) on the layer; one whose name a quick backdrop has first makes
    // nothing.
    void createBackdrop(std::u16string_view name, int32_t x, int32_t y, int32_t obstacleType, int32_t layer);

    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override { return true; }
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
};

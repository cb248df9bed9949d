// The reader of an extension action's parameters: pointed at each action just before the extension
// object runs it (once for each selected instance). It points into the event program and owns
// nothing.
#pragma once

#include <memory>

#include "CExtensionReaders.h"

class CFile;
class CObject;

// A zone parameter's rectangle.
struct CExtZone {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class CActExtension : public CExtensionReader {
public:
    // Records the action and its parameters.
    void initialize(tagEVT evt);

    // The instance of the parameter's object type for this repetition of the action; null when none
    // is selected. The action repeats while the extension's own type or any parameter's type has
    // further instances, each type starting over once its instances run out.
    CObject* getParamObject(CRun* rh, int32_t num) const;
    // The position in frame coordinates, packed as (y << 16) | (x & 0xFFFF). Relative to an object,
    // the action runs once per instance of it; with none, the answer is 0 and `placed` (when given)
    // is false: the action then places nothing.
    uint32_t getParamPosition(CRun* rh, int32_t num, bool* placed = nullptr) const;
    // A reader over the parameter's own data bytes (the application's unicode flag), owned by the
    // caller; null when the stored length is under 7 or no byte lies inside the parameter.
    std::unique_ptr<CFile> getParamExtension(CRun* rh, int32_t num) const;
    CExtZone getParamZone(CRun* rh, int32_t num) const;

    tagEVT pEvent{};

private:
    // Sets the action's repeat flag and asks the event engine for another pass.
    void askRepeat(CRun* rh) const;
};

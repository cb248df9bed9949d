// The host of an extension object (object types 8 and 32 up): a frame object whose behaviour is the
// extension object's of its type. The calls into the extension object come with the extension host.
#pragma once

#include <cstdint>
#include <memory>

#include "CObject.h"
#include "CRunExtension.h"

class CExtension : public CObject {
public:
    // Asks the application's extension list for the extension object of the type; ext stays null
    // when the type has none.
    void initWithType(int32_t type, CRun* run);

    // The extension object of the type, owned. No extension class is built into the engine yet, so
    // the extension list never makes one and the host is released at once by the run header.
    std::unique_ptr<CRunExtension> ext;
};

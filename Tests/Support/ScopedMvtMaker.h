// Lends a module name of the movement extension table to a test's own movement for the life of the
// object, then gives the name its former maker back (the engine's own movement).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "CRunMvtExtension.h"

class ScopedMvtMaker {
public:
    ScopedMvtMaker(std::u16string moduleName, CMvtMaker maker) : name(std::move(moduleName)) {
        previous = setMvtMaker(name, std::move(maker));
    }
    ~ScopedMvtMaker() {
        if (previous) setMvtMaker(name, std::move(*previous));
    }
    // False when the name is not in the table (nothing was lent).
    bool lent() const { return previous.has_value(); }
    ScopedMvtMaker(const ScopedMvtMaker&) = delete;
    ScopedMvtMaker& operator=(const ScopedMvtMaker&) = delete;

private:
    std::u16string name;
    std::optional<CMvtMaker> previous;
};

// Lends a name of the extension name table to a test's own extension class for the life of the
// object, then gives the name its former maker back (the engine's own class, when it has one).
#pragma once

#include <optional>
#include <string>

#include "CExtLoad.h"

class ScopedExtMaker {
public:
    ScopedExtMaker(std::u16string tableName, CExtMaker maker) : name(std::move(tableName)) {
        previous = CExtLoad::setMaker(name, maker);
    }
    ~ScopedExtMaker() {
        if (previous) CExtLoad::setMaker(name, *previous);
    }
    // False when the name is not in the table (nothing was lent).
    bool lent() const { return previous.has_value(); }
    ScopedExtMaker(const ScopedExtMaker&) = delete;
    ScopedExtMaker& operator=(const ScopedExtMaker&) = delete;

private:
    std::u16string name;
    std::optional<CExtMaker> previous;
};

// One entry of the application's extension list: the handle and name of an extension the data file
// uses, and the factory that makes the extension object of that name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CFile;
class CRunExtension;

// How one extension class is made: a new instance owned by the caller, and the class's number of
// conditions. A class that is not built into the engine has no maker, and its name makes nothing.
struct CExtMaker {
    CRunExtension* (*create)() = nullptr;
    int16_t (*numberOfConditions)() = nullptr;
    explicit operator bool() const { return create != nullptr; }
};

class CExtLoad {
public:
    int16_t handle = 0;
    std::u16string name;     // cut at its first "."
    std::u16string subType;  // kept, not used

    // Reads one record of the extension list chunk from the reader's position and leaves the reader
    // at the record's start plus its absolute size.
    void loadInfo(CFile& file);

    // The maker of the entry's name (names compare without case, in table order); empty when the
    // name is not in the table or its class is not built.
    CExtMaker maker() const;
    // A new, plainly initialised instance of the class of the entry's name, owned by the caller; null
    // when the name makes nothing.
    CRunExtension* loadRunObject() const;

    // The fixed name table, in comparison order.
    static constexpr int NAME_COUNT = 57;
    static const char16_t* const names[NAME_COUNT];
    // Installs the maker of a table row (the extension classes register themselves here). Answers
    // false when the name is not in the table.
    static bool setMaker(std::u16string_view tableName, CExtMaker maker);
};

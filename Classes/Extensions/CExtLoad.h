// One entry of the application's extension list: the handle and name of an extension the data file
// uses, and the factory that makes the extension object of that name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CFile;
class CRunExtension;

// How one extension class is made: a new instance owned by the caller, the class's number of
// conditions, and how many arguments each of its expressions takes: one digit per expression number
// from 0 ("012" is none for expression 0, one for 1, two for 2). An expression beyond the digits has
// no known count. A class that is not built into the engine has no maker, and its name makes nothing.
struct CExtMaker {
    CRunExtension* (*create)() = nullptr;
    int16_t (*numberOfConditions)() = nullptr;
    std::string_view expressionArguments;

    CExtMaker() = default;
    CExtMaker(CRunExtension* (*make)(), int16_t (*conditions)(), std::string_view arguments = {})
        : create(make), numberOfConditions(conditions), expressionArguments(arguments) {}
    explicit operator bool() const { return create != nullptr; }

    // The number of arguments of expression n; -1 when the class does not say.
    static int argumentsOf(std::string_view counts, int32_t n) {
        const auto at = static_cast<size_t>(static_cast<uint32_t>(n));  // a negative n is far past the end
        if (at >= counts.size()) return -1;
        const auto digit = static_cast<unsigned>(counts[at] - '0');
        return digit <= 9 ? static_cast<int>(digit) : -1;
    }

    // The maker of an extension class: a plainly initialised instance, the count a temporary
    // instance answers, and the argument counts of its expressions.
    template <typename T>
    static CExtMaker of(std::string_view arguments = {}) {
        return CExtMaker{[]() -> CRunExtension* { return new T(); },
                         []() -> int16_t {
                             T probe;
                             return static_cast<int16_t>(probe.getNumberOfConditions());
                         },
                         arguments};
    }
};

// One line of the registry of the classes built into the engine (ExtensionRegistry.cpp).
struct CExtRegistration {
    const char16_t* name;  // a name of the table
    CExtMaker maker;
};
// The registry, read once when the name table is first used.
std::span<const CExtRegistration> extensionRegistry();

class CExtLoad {
public:
    int16_t handle = 0;
    std::u16string name;     // cut at its first "."
    std::u16string subType;  // kept, not used

    // The record's fixed fields: its size, the handle and 12 bytes before the names.
    static constexpr int32_t RECORD_FIELDS = 16;
    // Reads one record of the extension list chunk from the reader's position and leaves the reader
    // at the record's start plus its absolute size. The names are read within the record: false
    // when one of them has no end inside it (both are then empty).
    bool loadInfo(CFile& file);

    // The maker of the entry's name (names compare without case, in table order); empty when the
    // name is not in the table or its class is not built.
    CExtMaker maker() const;
    // A new, plainly initialised instance of the class of the entry's name, owned by the caller; null
    // when the name makes nothing.
    CRunExtension* loadRunObject() const;

    // The fixed name table, in comparison order.
    static constexpr int NAME_COUNT = 57;
    static const char16_t* const names[NAME_COUNT];
    // Installs the maker of a table name (every row of it) and answers the maker it replaces (the
    // first row's); nothing when the name is not in the table. The registry gives the makers at
    // first use; tests borrow real names through a scoped override that puts the old one back.
    static std::optional<CExtMaker> setMaker(std::u16string_view tableName, CExtMaker maker);
};

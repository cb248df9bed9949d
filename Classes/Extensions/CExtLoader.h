// The application's extension list: for each extension handle of the data file the entry whose name
// the engine knows, and the condition count of its class. Object type 32 + handle is an extension
// object of that entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "CExtLoad.h"

class CRunApp;

class CExtLoader {
public:
    explicit CExtLoader(CRunApp* app) : runApp(app) {}

    // Reads the extension list chunk body from the application's data-file reader at its position;
    // nothing is read from the chunk's end on.
    void loadList(int64_t end);
    // A new extension object for the object type, owned by the caller; null when the type has none.
    CRunExtension* loadRunObject(int32_t type) const;
    int16_t getNumberOfConditions(int32_t type) const;
    // The argument counts of the expressions of the type's class (CExtMaker::expressionArguments);
    // empty when the type has no entry.
    std::string_view getExpressionArguments(int32_t type) const;
    // The entry of the object type, or null.
    const CExtLoad* getEntry(int32_t type) const;

    CRunApp* runApp = nullptr;
    std::vector<std::unique_ptr<CExtLoad>> extensions;  // by handle
    std::vector<int16_t> numOfConditions;               // by handle
    std::vector<std::string_view> expressionArguments;  // by handle
    // The tokens the file closes and separates arguments with, learned when an expression of a
    // kind without counts is first met (ExpressionArguments.h); a separator code of 0 (the end
    // token) when the file shows none.
    int32_t closingCode = 0, separatorCode = 0;
    enum class Endings : uint8_t { UNKNOWN, LEARNED, UNTOLD } endings = Endings::UNKNOWN;
    int32_t extMaxHandles = 0;
};

// Evaluates expression token streams the way an event parameter holds them: a run header with an
// application (for global values) and an event program (for converted string constants), and the
// parameter bytes in a buffer that ends with the end token's code, so a read past the end is caught
// by the address sanitizer.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CEventProgram.h"
#include "CRun.h"
#include "CRunApp.h"
#include "DataWriter.h"
#include "EventWriter.h"
#include "StringUtilities.h"

constexpr int SYSTEM = OBJ_SYSTEM;

// The string constant that linking left as index n of the converted strings.
inline ExpressionWriter& stringConstant(ExpressionWriter& e, int index) {
    return e.token(EXP_STRING, DataWriter().i16(index).bytes);
}

class ExpressionRun {
public:
    CRunApp app;
    CEventProgram program{&app};
    CRun run{&app};

    ExpressionRun() {
        app.initGlobal();
        run.rhEvtProg = &program;
        program.allocatedStrings = std::make_unique<CArrayList<std::u16string>>();
    }

    // Adds a converted string; answers its index.
    int addString(std::u16string s) { return program.allocatedStrings->add(new std::u16string(std::move(s))); }

    // An expression parameter (code 15, comparison 0) holding the tokens; valid until the next call.
    tagEVP parameter(const ExpressionWriter& e) {
        DataWriter w;
        EventProgramWriter::writeParam(w, eventparam::expression(PARAM_EXPRESSION, 0, e));
        // The end token is cut to its code, as the loader allows, so nothing may read beyond it.
        size = w.bytes.size() - 2;
        buffer = std::make_unique<uint8_t[]>(size);
        std::memcpy(buffer.get(), w.bytes.data(), size);
        evrec::writeS16(buffer.get(), static_cast<int>(size));
        return tagEVP{buffer.get()};
    }
    // Evaluates the tokens as a parameter; answers a copy of the result.
    CValue evaluate(const ExpressionWriter& e) { return *run.get_EventExpressionAnyNoCopy(parameter(e)); }

    // Where the end token of the last parameter lies.
    uint8_t* endToken() const { return buffer.get() + size - 4; }

private:
    std::unique_ptr<uint8_t[]> buffer;
    size_t size = 0;
};

inline bool sameValue(const CValue& a, const CValue& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case CValue::TYPE_INT: return a.intValue == b.intValue;
        case CValue::TYPE_DOUBLE: return a.doubleValue == b.doubleValue;
        default: return a.stringValue == b.stringValue;
    }
}

inline std::string show(const CValue& v) {
    switch (v.type) {
        case CValue::TYPE_INT: return "int " + std::to_string(v.intValue);
        case CValue::TYPE_DOUBLE: return "double " + std::to_string(v.doubleValue);
        default: return "string \"" + textToUtf8(v.stringValue) + "\"";
    }
}

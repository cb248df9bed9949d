// The string tokenizer object ("StringTokenizer"): splits a string at a delimiter string into a list
// of pieces, or at two delimiters into a table of rows of pieces, and answers the counts and the
// pieces. No conditions, no data block, nothing drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CRunExtension.h"

// The pieces of a string between the occurrences of a delimiter string taken as a whole. Empty
// pieces are dropped; an empty delimiter is never found, so the whole string is one piece; an empty
// string gives none.
class CStringTokeniser {
public:
    CStringTokeniser(std::u16string_view text, std::u16string_view delimiter);
    int32_t countTokens() const { return static_cast<int32_t>(tokens.size()); }
    // The next piece, the empty string once all were handed out.
    std::u16string nextToken();

    std::vector<std::u16string> tokens;
    size_t numToken = 0;
};

class CRunStringTokenizer : public CRunExtension {
public:
    int32_t getNumberOfConditions() override { return 0; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override { return true; }
    void destroyRunObject(bool fast) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    std::vector<std::u16string> Tokens;                 // the last one-dimensional split
    std::vector<std::vector<std::u16string>> Tokens2D;  // the rows of the last two-dimensional split
};

/*
 * Splits strings into pieces that expressions then read by index from 0. Action 0 fills the flat
 * list Tokens; action 1 splits into rows and each row into pieces, filling Tokens2D. The two
 * results are independent, and each stays until its own action runs again or the object is
 * destroyed.
 */
#include "CRunStringTokenizer.h"

#include "CActExtension.h"
#include "CExtension.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"

// The delimiter is matched as a whole string, and empty pieces are dropped: "a,,b" split at ","
// gives "a", nothing between the two commas, then "b" from the final step. An empty delimiter
// leaves the text as one piece.
CStringTokeniser::CStringTokeniser(std::u16string_view text, std::u16string_view delimiter) {
    if (text.empty()) return;
    size_t start = 0;
    size_t k = delimiter.empty() ? std::u16string_view::npos : text.find(delimiter, 0);
    while (k != std::u16string_view::npos) {
        if (start < k) tokens.emplace_back(text.substr(start, k - start));
        start = k + delimiter.size();
        if (start >= text.size()) break;
        k = text.find(delimiter, start);
    }
    if (start < text.size()) tokens.emplace_back(text.substr(start));
}

// The constructor stores no empty piece, so an empty result means that the pieces are used up.
std::u16string CStringTokeniser::nextToken() {
    if (numToken >= tokens.size()) return std::u16string();
    return tokens[numToken++];
}

void CRunStringTokenizer::destroyRunObject(bool) {
    Tokens.clear();
    Tokens2D.clear();
}

void CRunStringTokenizer::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    if (num == 0) {
        std::u16string text = act->getParamExpString(rh, 0);
        std::u16string delimiter = act->getParamExpString(rh, 1);
        Tokens = CStringTokeniser(text, delimiter).tokens;
    } else if (num == 1) {
        std::u16string text = act->getParamExpString(rh, 0);
        std::u16string rowDelimiter = act->getParamExpString(rh, 1);
        std::u16string delimiter = act->getParamExpString(rh, 2);
        Tokens2D.clear();
        // Empty rows are dropped and the later ones move up, but a row holding nothing except
        // delimiters stays as a row of 0 pieces. The loop's reference to the member keeps the
        // temporary tokeniser alive.
        for (const std::u16string& row : CStringTokeniser(text, rowDelimiter).tokens)
            Tokens2D.push_back(CStringTokeniser(row, delimiter).tokens);
    }
}

namespace {

// Null for a negative index or one past the end, which the expressions turn into an empty string
// or a count of 0.
template <typename T>
const T* at(const std::vector<T>& list, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

CValue* CRunStringTokenizer::expression(int32_t num) {
    if (ho == nullptr || rh == nullptr) return nullptr;
    auto integer = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getInt() : 0;
    };
    switch (num) {
        case 0:
            return rh->getTempValue(static_cast<int32_t>(Tokens.size()));
        case 1: {
            const std::u16string* piece = at(Tokens, integer());
            return rh->getTempString(piece != nullptr ? *piece : std::u16string());
        }
        case 2: {
            // The row index comes first, then the piece within the row; both are read even if the
            // row does not exist.
            int32_t x = integer();
            int32_t y = integer();
            const std::vector<std::u16string>* row = at(Tokens2D, x);
            const std::u16string* piece = row != nullptr ? at(*row, y) : nullptr;
            return rh->getTempString(piece != nullptr ? *piece : std::u16string());
        }
        case 3:
            return rh->getTempValue(static_cast<int32_t>(Tokens2D.size()));
        case 4: {
            const std::vector<std::u16string>* row = at(Tokens2D, integer());
            return rh->getTempValue(row != nullptr ? static_cast<int32_t>(row->size()) : 0);
        }
        default:
            return nullptr;
    }
}

void CRunStringTokenizer::dumpFields(DumpSink& sink) {
    sink.openList("tokens");
    for (const std::u16string& t : Tokens) sink.text("", t);
    sink.close();
    sink.openList("rows");
    for (const auto& row : Tokens2D) {
        sink.openList("");
        for (const std::u16string& t : row) sink.text("", t);
        sink.close();
    }
    sink.close();
}

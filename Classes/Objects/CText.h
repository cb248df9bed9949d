// The text object (type 3). Its drawing and paragraphs come with its own kind; here it holds the text
// it shows and its paragraph number, the data kept for a global text between frames.
#pragma once

#include <string>

#include "CObject.h"

class CText : public CObject {
public:
    std::u16string rsTextBuffer;
    int32_t rsMini = 0;
};

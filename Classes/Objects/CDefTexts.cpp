/*
 * Reads a text block in two passes: first the table of paragraph offsets, then each paragraph at
 * its offset. Enumeration passes on the font of each paragraph.
 */
#include "CDefTexts.h"

#include "DefinitionReading.h"
#include "IEnum.h"

bool CDefText::load(CFile& file) {
    tsFont = file.readAShort();
    tsFlags = file.readAUnichar();
    tsColor = file.readAColor();
    tsText = file.readAString();
    return definition::check(file, "text paragraph");
}

void CDefText::enumElements(IEnum* imageEnum, IEnum* fontEnum) { enumerateHandle(fontEnum, tsFont); }

bool CDefTexts::load(CFile& file) {
    // Taken before the skip, because the paragraph offsets are passed to seekToBlock together with
    // the start of the block.
    int32_t start = file.getFilePointer();
    file.skipBytes(4);
    otCx = file.readAInt();
    otCy = file.readAInt();
    int32_t n = file.readAInt();
    otNumberOfText = 0;
    otTexts.clear();
    if (!definition::check(file, "texts")) return false;
    if (n < 0) return definition::refuse("negative paragraph count");
    // Multiplied in 64 bits: a count of 1073741824 would wrap to 0 bytes in 32 bits and pass the
    // test.
    if (!file.has(static_cast<int64_t>(n) * 4)) return definition::refuse("texts");
    std::vector<int32_t> offsets(static_cast<size_t>(n));
    for (auto& o : offsets) o = file.readAInt();
    for (int32_t offset : offsets) {
        if (!definition::seekToBlock(file, start, offset, "paragraph offset")) return false;
        auto text = std::make_unique<CDefText>();
        if (!text->load(file)) return false;
        otTexts.push_back(std::move(text));
    }
    otNumberOfText = n;
    return true;
}

void CDefTexts::enumElements(IEnum* imageEnum, IEnum* fontEnum) {
    for (auto& t : otTexts) t->enumElements(imageEnum, fontEnum);
}

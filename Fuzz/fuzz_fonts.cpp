// Any bytes as a font bank chunk (the first byte chooses 16-bit or 8-bit strings): indexed, loaded
// for a frame counting every handle, fonts added, one record's platform font made and a text
// measured and drawn with it: no crash, no read or write out of bounds, no hang.
#include <cstddef>
#include <cstdint>

#include "CBitmap.h"
#include "CFile.h"
#include "CFontBank.h"
#include "CFontInfo.h"
#include "CServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16)) return 0;
    auto file = CFile::initWithBytes(data + 1, static_cast<int32_t>(size - 1));
    file->setUnicode((data[0] & 1) != 0);
    auto bank = CFontBank::initWithApp(nullptr, file.get());
    if (!bank->preLoad(static_cast<int32_t>(size - 1))) return 0;
    for (int pass = 0; pass < 2; pass++) {
        bank->resetToLoad();
        bank->setToLoad(-1);
        for (int h = 0; h < bank->maxHandlesReel && h < 256; h += pass + 1) bank->setToLoad(static_cast<int16_t>(h));
        bank->load();
        CFontInfo added;
        added.lfHeight = 10 + pass;
        bank->addFont(added);
    }
    for (int i = 0; i < bank->nFonts && i < 64; i++)
        if (CFont* font = bank->getFontFromIndex(static_cast<int16_t>(i))) bank->getFontInfoFromHandle(font->handle);
    CFont* first = bank->getFontFromIndex(0);
    if (first != nullptr) {
        // Sizes beyond a text surface's make large glyphs: held to the surface's.
        if (first->lfHeight > 1024) first->lfHeight = 1024;
        auto bitmap = CBitmap::initWithWidth(64, 32);
        CServices::drawText(bitmap.get(), first->lfFaceName, static_cast<int16_t>(data[0]), CRect{-5, -3, 60, 40},
                            0x123456, first, 0, 0);
    }
    return 0;
}

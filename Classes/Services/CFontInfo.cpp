#include "CFontInfo.h"

void CFontInfo::copy(const CFontInfo& other) {
    lfHeight = other.lfHeight;
    lfWeight = other.lfWeight;
    lfItalic = other.lfItalic;
    lfUnderline = other.lfUnderline;
    lfStrikeOut = other.lfStrikeOut;
    lfFaceName = other.lfFaceName;
}

std::unique_ptr<CFontInfo> CFontInfo::fontInfoFromFontInfo(const CFontInfo& other) {
    auto f = std::make_unique<CFontInfo>();
    f->copy(other);
    return f;
}

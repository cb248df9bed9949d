#include "CLayer.h"

#include "CBkd2.h"
#include "CFile.h"
#include "Helpers.h"

CLayer::~CLayer() {
    // The run frees both lists when the frame ends, the sprites of the backdrops with them. What is
    // still here has no run to answer for it: the records go, and their sprites are left to the
    // sprite list, which frees its own.
    if (pBkd2) {
        for (int32_t i = 0; i < pBkd2->size(); i++) {
            auto* backdrop = static_cast<CBkd2*>(pBkd2->get(i));
            backdrop->rhPtr = nullptr;
            delete backdrop;
        }
        pBkd2->clear();
    }
    if (pLadders) {
        for (int32_t i = 0; i < pLadders->size(); i++) delete static_cast<CRect*>(pLadders->get(i));
        pLadders->clear();
    }
}

void CLayer::load(CFile& file) {
    dwOptions = file.readAInt();
    xCoef = file.readAFloat();
    yCoef = file.readAFloat();
    nBkdLOs = file.readAInt();
    nFirstLOIndex = file.readAInt();
    pName = file.readAString();
    backUp_dwOptions = dwOptions;
    backUp_xCoef = xCoef;
    backUp_yCoef = yCoef;
    backUp_nBkdLOs = nBkdLOs;
    backUp_nFirstLOIndex = nFirstLOIndex;
}

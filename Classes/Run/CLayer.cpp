#include "CLayer.h"

#include "CFile.h"

CLayer::~CLayer() {
    if (pBkd2) pBkd2->clear();
    if (pLadders) pLadders->clear();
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

// Makes a type's selection afresh from objects given one by one, in the order given: the chain
// through hoNextSelected, its head in oilListSelected and its count in oilNumOfSelected.
#pragma once

#include <cstdint>

#include "CEventProgram.h"
#include "CObjInfo.h"
#include "CObject.h"

// Notes an object's selection link before it changes, while raised events run inside an action
// list (CEventProgram::keepLink).
void keepSelectionLink(const CObject* ho);

class SelectionChain {
public:
    // Stamps the type with the program's current stamp and empties its selection.
    SelectionChain(CEventProgram& prog, CObjInfo* oil) : oil(oil) {
        prog.stampSelection(oil);
        oil->oilListSelected = CObject::NO_OBJECT;
        oil->oilNumOfSelected = 0;
    }
    // Appends an object that is not in the chain yet.
    void add(CObject* ho) {
        if (last != nullptr) {
            keepSelectionLink(last);
            last->hoNextSelected = ho->hoNumber;
        } else {
            oil->oilListSelected = ho->hoNumber;
        }
        keepSelectionLink(ho);
        ho->hoNextSelected = CObject::NO_OBJECT;
        last = ho;
        oil->oilNumOfSelected++;
    }

private:
    CObjInfo* oil;
    CObject* last = nullptr;
};

// The INI file object ("jxini"): values and strings of one INI file at a current group and item,
// and objects' positions kept there. Changes are written to the file 50 ticks after the last one,
// at the object's destruction and when another file is named; the file's name stays inside the
// game's folders (CIni).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CRunExtension.h"

class CIni;
class CObject;

class CRunjxini : public CRunExtension {
public:
    // Ticks from the last change to the write.
    static constexpr int32_t SAVE_DELAY = 50;

    CRunjxini();
    ~CRunjxini() override;

    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void destroyRunObject(bool fast) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;

    // The operations the actions and expressions run, their parameters read.
    void writeString(std::u16string_view group, std::u16string_view item, std::u16string_view value);
    void writeValue(std::u16string_view group, std::u16string_view item, int32_t value);
    void deleteItem(std::u16string_view group, std::u16string_view item);
    void deleteGroup(std::u16string_view group);
    std::u16string readString(std::u16string_view group, std::u16string_view item);
    int32_t readValue(std::u16string_view group, std::u16string_view item);
    void savePosition(CObject* object);
    void loadPosition(CObject* object);

    std::unique_ptr<CIni> ini;
    std::u16string iniName = u"noname.ini";
    std::u16string iniCurrentGroup = u"Group";
    std::u16string iniCurrentItem = u"Item";
    int16_t iniFlags = 0;
    int32_t saveCounter = 0;  // ticks until the file is written; 0 when nothing waits

private:
    static std::u16string positionItem(CObject* object);
    void changed() { saveCounter = SAVE_DELAY; }
};

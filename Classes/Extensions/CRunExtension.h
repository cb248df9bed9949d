// The extension object of an extension host (CExtension): what an extension kind does for the event
// program. Its conditions, actions and expressions are numbered from 0, as the extension numbers
// them; an extension kind overrides the ones it has.
#pragma once

#include <cstdint>

class CActExtension;
class CCndExtension;
class CFontInfo;
class CValue;
struct CRect;

class CRunExtension {
public:
    virtual ~CRunExtension() = default;

    // Condition n, its parameters read through the reader; the base answers false.
    virtual bool condition(int num, CCndExtension* cnd) { return false; }
    // Action n, its parameters read through the reader; the base does nothing.
    virtual void action(int num, CActExtension* act) {}
    // Expression n: a value the caller copies at once, or null when there is nothing to answer.
    virtual CValue* expression(int num) { return nullptr; }

    // Font and text colour of an extension object that shows text. The font answered stays the
    // extension's; the rectangle of a new font may be null. The base has neither (null and 0) and
    // ignores the changes.
    virtual CFontInfo* getRunObjectFont() { return nullptr; }
    virtual void setRunObjectFont(const CFontInfo* font, const CRect* rect) {}
    virtual int32_t getRunObjectTextColor() { return 0; }
    virtual void setRunObjectTextColor(int32_t color) {}
};

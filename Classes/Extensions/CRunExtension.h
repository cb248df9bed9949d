// The extension object of an extension host (CExtension): the base of every extension kind. The
// host forwards the object operations to it through the operations below, the extension interface,
// in the order the host calls them; a kind overrides the ones it has and keeps the base behaviour
// of the others. Its conditions, actions and expressions are numbered from 0, as the extension
// numbers them.
//
// A kind is a class of its own (CRunIIF in CRunIIF.h and CRunIIF.cpp) and one line of the registry
// (ExtensionRegistry.cpp).
#pragma once

#include <cstdint>
#include <string>

class CActExtension;
class CCndExtension;
class CCreateObjectInfo;
class CExtension;
class CFile;
class CFontInfo;
class CMask;
class CRenderer;
class CRun;
class CValue;
class DumpSink;
class ITexture;
struct CRect;

class CRunExtension {
public:
    // Bits of handleRunObject's answer.
    static constexpr int32_t REFLAG_DISPLAY = 0x1;  // redraw the object now
    static constexpr int32_t REFLAG_ONESHOT = 0x2;  // not called again until CExtension::reHandle

    CRunExtension() = default;
    virtual ~CRunExtension() = default;
    CRunExtension(const CRunExtension&) = delete;
    CRunExtension& operator=(const CRunExtension&) = delete;

    // Called first, before createRunObject: keeps the host and its run header.
    virtual void initialize(CExtension* host);
    // Asked once per extension name when the extension list is read.
    virtual int32_t getNumberOfConditions() { return 0; }
    // The data block's reader (null when the block is empty) lives only during this call: a kind
    // copies what it keeps. The answer is not used.
    virtual bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) { return false; }
    // Once per tick until it answers REFLAG_ONESHOT; the base answers it at once.
    virtual int32_t handleRunObject();
    // Drawing in window coordinates; the renderer is null when the host asks for a redraw.
    virtual void displayRunObject(CRenderer* renderer) {}
    virtual void destroyRunObject(bool fast) {}
    // Called once when the run pauses and once when it resumes.
    virtual void pauseRunObject() {}
    virtual void continueRunObject() {}
    // A kind whose size changes sets the host's hoImgWidth, hoImgHeight and hot spot here.
    virtual void getZoneInfos() {}

    // Condition n, its parameters read through the reader; bit 0x2 of the host's hoFlags is set
    // while the object raises it itself (generateEvent, pushEvent), and only during this call, so
    // CExtension::eventHoldsNow answers true inside the raised condition or for a count stored in
    // the current loop. The host inverts a tested condition that the event negates (an instance
    // stays selected when the answer is false), not a raised one: a raised condition that honours
    // negation applies cnd->isNegated() itself. The base answers false.
    virtual bool condition(int32_t num, CCndExtension* cnd) { return false; }
    // Action n, its parameters read through the reader, also after raising one of the object's own
    // conditions (the reader is given back its record when the raised events end); the base does
    // nothing.
    virtual void action(int32_t num, CActExtension* act) {}
    // Expression n: a temporary value of the run (CRun::getTempValue and the like), or null for the
    // integer 0. Its parameters, as many as the kind's registry line counts for it, are read with
    // CExtension::getExpParam, every one once, in order; the host passes the ones left unread
    // without evaluating them. The values getExpParam answers
    // live until this call returns; reader answers held by the run (getParamExpString's string, a
    // temporary value) live until the run's temporary pool is reused at the next evaluation of an
    // event list, file names (getParamFilename) until the next file-name read: copy what is kept.
    virtual CValue* expression(int32_t num);

    virtual CMask* getRunObjectCollisionMask(int32_t flags) { return nullptr; }
    // An image drawn over the host's rectangle in place of displayRunObject.
    virtual ITexture* getRunObjectSurface() { return nullptr; }

    // Font and text colour of an extension object that shows text. The font answered stays the
    // extension's; the rectangle of a new font may be null. The base has neither (null and 0) and
    // ignores the changes.
    virtual CFontInfo* getRunObjectFont() { return nullptr; }
    virtual void setRunObjectFont(const CFontInfo* font, const CRect* rect) {}
    virtual int32_t getRunObjectTextColor() { return 0; }
    virtual void setRunObjectTextColor(int32_t color) {}

    // The object's name from its definition.
    virtual std::u16string description();

    // The kind's own state for the player's dump, added beside the fields every object has; the
    // base adds none.
    virtual void dumpFields(DumpSink& sink) {}

    CExtension* ho = nullptr;  // the host (not owned)
    CRun* rh = nullptr;        // the host's run header (not owned)
};

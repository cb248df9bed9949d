// The screen capture object ("Capture"): saves pictures of the game as PNG files, the whole screen,
// the game's window or an area of it, into the game's album or under a numbered name in its
// Documents folder. A picture is what the player saw: the run view keeps its last presented image
// while a capture object lives (the engine's controls, joystick and dialogs drawn in it), and a
// capture crops it. Names "shot007.png" split into "shot", 7 on three digits and "png"; each
// capture can then take the next number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CRunExtension.h"
#include "Device/CaptureNames.h"

class CRunView;

class CRunCapture : public CRunExtension {
public:
    enum : int32_t {
        ACT_SETFILENAME = 0,
        ACT_NEXTNUMBER = 2,
        ACT_SCREEN = 3,
        ACT_WINDOW = 4,
        ACT_AREA = 5,
        ACT_AREAORIGIN = 6,
        ACT_AREASIZE = 7,
        ACT_TOCLIPBOARD = 10,
    };
    enum : int32_t { EXP_FILENAME = 0 };
    // The bytes before the path in the data block.
    static constexpr int32_t BLOCK_UNUSED = 48;

    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // Action 0: the name split and built again.
    void setFilename(std::u16string_view name);
    // Action 2.
    void nextNumber();

    // A rectangle of the presented image, in drawable pixels from its top left.
    struct Region {
        int32_t x = 0, y = 0, width = 0, height = 0;
    };
    enum class Kind { screen, window, area };
    // The part of the presented image the capture takes: empty when there is no image or the
    // region lies wholly outside it.
    Region regionOf(Kind kind);
    // Takes and saves a picture; false when nothing was written.
    bool capture(Kind kind);
    // Where the last picture went; empty when the last capture wrote nothing.
    std::string lastSaved;

    std::u16string myFilename;
    CaptureName split;  // fileName, fileExtension, fileNumber and fileDigits
    std::u16string filePath;
    int32_t captureOriginX = 0, captureOriginY = 0;
    int32_t captureWidth = 0, captureHeight = 0;
    bool captureToClipboard = false;

private:
    // The run view of the root application, which presents the images; null without one.
    CRunView* runView() const;
    bool save(int32_t width, int32_t height, const std::vector<uint8_t>& rgba);
    CRunView* holding = nullptr;  // the view that keeps its images for this object (plain reference)
};

// Writes application data files: the file header, the application chunks, the frame table and the
// frame chunks the application and the frame start read. Tests and the packer describe a game with
// AppDescription and write it whole, or write single chunks into a DataWriter of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DataWriter.h"
#include "FrameWriter.h"

struct AppHeaderFields {
    int flags = 0, newFlags = 0, mode = 0, otherFlags = 0;
    int cxWin = 320, cyWin = 240;
    int32_t score = 0, lives = 3;  // written complemented
    uint32_t borderColour = 0;
    int32_t nbFrames = 1;
    int32_t frameRate = 60;
};

struct ExtensionRecord {
    int handle = 0;
    std::u16string name{};
    std::u16string subType{};
    std::optional<int> sizeField{};  // the record's size field when it must differ from its length
    int padding = 0;               // bytes after the strings, inside the record
};

struct EmbeddedFileRecord {
    std::u16string name;
    std::vector<uint8_t> bytes;
};

struct FrameDescription {
    int32_t width = 320, height = 240;
    uint32_t background = 0;  // 0x00RRGGBB as written
    int32_t flags = 0;
    std::u16string name;
    std::optional<std::u16string> password;
    std::optional<std::vector<uint8_t>> fadeIn, fadeOut;  // transition record bodies
    std::optional<std::vector<uint8_t>> events;           // event program body; an empty one when not given
    bool withoutEvents = false;                           // leaves the event chunk out
    std::optional<std::vector<LayerRecord>> layers;
    std::optional<std::vector<LevelObjectRecord>> levelObjects;
    std::vector<std::pair<int, std::vector<uint8_t>>> rawChunks;  // (id, body), written last as they stand
    std::optional<std::vector<int32_t>> virtualRect;      // left, top, right, bottom
    std::optional<int> randomSeed;
    std::optional<int32_t> movementTimerBase;
    std::optional<int> joystick, iPhoneOptions;
};

// The file header: magic ("PAME", or "PAMU" for UTF-16 strings, unless given), version and padding.
void writeFileHeader(DataWriter& w, int version = 0x0302, const char* magic = nullptr);
void writeAppHeader(DataWriter& w, const AppHeaderFields& h);
void writeAppHeader2(DataWriter& w, int32_t options, int orientation, int viewMode);
void writeStringChunk(DataWriter& w, int id, std::u16string_view text);
void writeFrameHandles(DataWriter& w, const std::vector<int>& indexes);
void writeGlobalValues(DataWriter& w, const std::vector<int32_t>& values);
void writeGlobalStrings(DataWriter& w, const std::vector<std::u16string>& strings);
// `count` is the list's record count when it must differ from the records written.
void writeExtensionList(DataWriter& w, int maxHandles, const std::vector<ExtensionRecord>& records,
                        std::optional<int> count = std::nullopt);
void writeEmbeddedFiles(DataWriter& w, const std::vector<EmbeddedFileRecord>& files);
void writeFrame(DataWriter& w, const FrameDescription& frame);

// The frame's joystick type and its device options (FrameDescription::joystick, iPhoneOptions).
enum : int {
    FRAME_JOYSTICK_NONE = 0,
    FRAME_JOYSTICK_TOUCH = 1,          // the on-screen stick
    FRAME_JOYSTICK_ACCELEROMETER = 2,  // the tilt of the device
    FRAME_JOYSTICK_EVENTS = 3,         // the events start and stop the joysticks
};
enum : int {
    DEVICE_FIRE1 = 0x1,
    DEVICE_FIRE2 = 0x2,
    DEVICE_LEFTHANDED = 0x4,
    DEVICE_MULTITOUCH = 0x8,
    DEVICE_KEEPAWAKE = 0x10,
    DEVICE_ADS = 0x20,
};

struct AppDescription {
    bool unicode = false;
    AppHeaderFields header;  // nbFrames is the header's count, whatever the frames below
    std::u16string name = u"Game";
    std::optional<std::u16string> editorPath, targetPath;
    std::optional<std::vector<int>> frameHandles;
    std::vector<int32_t> globalValues;
    std::vector<std::u16string> globalStrings;
    std::optional<std::vector<ExtensionRecord>> extensions;
    int extensionMaxHandles = 0;
    std::optional<int> extensionCount;  // the list's record count when it must differ from its records
    std::vector<EmbeddedFileRecord> embedded;
    std::optional<int32_t> header2Options;
    int orientation = 0, viewMode = 0;
    std::vector<uint8_t> objectInfos;  // the body of the object-info chunk 0x2229, written when not empty
    std::vector<FrameDescription> frames;
    std::vector<uint8_t> imageBank, fontBank, soundBank;  // bank bodies, written when not empty
};

// The whole file: header, application chunks, frames, banks and the end of the list.
std::vector<uint8_t> writeApplication(const AppDescription& app);
// An application of n plain frames named "Frame 1" to "Frame n".
AppDescription plainApplication(int frames, bool unicode = false);

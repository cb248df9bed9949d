// The packer's event programs: a frame's "events" written as its event program (README).
#pragma once

#include "PackerJson.h"
#include <string>

#include "AppWriter.h"
#include "PackerSupport.h"

// Writes the frame's events, when it has any, into `frame`; false with the error, naming the event.
bool readEvents(const packer::json& f, const AppDescription& app, const packer::ExtensionUse& use, FrameDescription& frame,
                std::string& error);

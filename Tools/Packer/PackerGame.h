// The game a description describes: read from its JSON into the data file's parts, with the files
// beside the data file it asks for.
#pragma once

#include <string>

#include "AppWriter.h"
#include "PackerJson.h"

namespace packer {

class Outputs;

// Reads the whole description into `app`, and checks the files beside the data file without writing
// them: false, with the error, for anything the packer cannot write, or a field no reader took.
bool describeGame(const json& description, const std::string& dataFile, AppDescription& app, std::string& error);

// Adds the files beside the data file `dataFile` to the outputs (only checks them without): false,
// with the error, for one that cannot be made or written.
bool writeBeside(const json& description, const std::string& dataFile, Outputs* outputs, std::string& error);

}  // namespace packer

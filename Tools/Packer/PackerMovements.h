// The movements of an active in a game description, written as the definition's movement block.
#pragma once

#include "PackerJson.h"
#include <string>

#include "ObjectWriter.h"

// Reads the active's "movements" (none gives an empty block); false with one line in `error` for
// what cannot be written.
bool readMovements(const packer::json& active, bool unicode, gvdwriter::Bytes& block, std::string& error);

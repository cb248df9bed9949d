// Where an extension object writes the fields of its own into the player's dump of the running
// frame (CRunExtension::dumpFields): named values, and nested objects and lists of them. The
// player turns them into JSON; the engine itself knows no dump format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class DumpSink {
public:
    virtual ~DumpSink() = default;
    // Inside a list the names are not used.
    virtual void integer(std::string_view name, int64_t value) = 0;
    virtual void real(std::string_view name, double value) = 0;
    virtual void boolean(std::string_view name, bool value) = 0;
    virtual void text(std::string_view name, std::u16string_view value) = 0;
    // A nested object or list under the name, which takes the fields written until close().
    virtual void openObject(std::string_view name) = 0;
    virtual void openList(std::string_view name) = 0;
    virtual void close() = 0;
};

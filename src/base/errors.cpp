#include "base/errors.h"

#include <string>

#include "platform/console.h"

namespace {

struct ErrorEntry {
    int32_t code;
    const char* message;
};

// Every code of the program with its message. 108 and 114 have none on
// purpose: they print the fallback text.
const ErrorEntry kErrorTable[] = {
    {100, "no handle available for %s"},
    {101, "%s no found"},
    {102, "file system not ready"},
    {103, "%s no found"},
    {104, "container of %s no found"},
    {105, "cannot load %s, container undefined"},
    {106, "%s, general input/output error"},
    {107, "%s, lump overflow"},
    {109, "no directory found in %s"},
    {110, "%s version unsupported"},
    {111, "%s is not a valid GRP file"},
    {112, "%s is not a valid RFF file"},
    {113, "%s is not a valid WAD file"},
    {115, "%s is not a valid PAK file"},
    {200, "%s is not a valid Build map"},
    {201, "Unsupported version"},
    {202, "Unexpected number of Sectors"},
    {203, "Unexpected number of Walls"},
    {204, "Unexpected number of Sprites"},
    {300, "Unexpected number of LineDefs"},
    {301, "Unexpected number of SideDefs"},
    {302, "Unexpected number of Vertices"},
    {303, "Unexpected number of Sectors"},
    {304, "%s is not a valid flat texture"},
    {305, "%s is not a supported Doom texture"},
    {306, "PNAMES corrupted"},
    {307, "No wall patches found"},
    {400, "only maps version 2.1 are supported"},
    {401, "LINE[%i], expected %i arguments, found %i"},
    {402, "LINE[%i], argument unknown"},
    {403, "LINE[%i], vertex out of range"},
    {404, "LINE[%i], texture out of range"},
    {405, "LINE[%i], sector out of range"},
    {500, "mixed resources"},
    {501, "working mode undefined"},
};

const char* messageOf(int32_t code) {
    for (const ErrorEntry& entry : kErrorTable) {
        if (entry.code == code)
            return entry.message;
    }
    return nullptr;
}

}  // namespace

std::string errorText(int32_t code, std::initializer_list<MsgArg> args) {
    const char* message = messageOf(code);
    if (!message)
        return "unhandled error code " + std::to_string(code);
    // The messages hold only %s and %i, which the printer writes as the table wants.
    return formatMessageArgs(message, args);
}

int32_t reportErrorArgs(std::string_view context, int32_t code,
                        std::initializer_list<MsgArg> args) {
    if (code == 0)
        return 0;
    std::string line(context);
    line += ":: ";
    line += errorText(code, args);
    line += '\n';
    consoleWrite(line);
    return -1;
}

/*
 * Turns a numeric error code into a line of text on the console. reportErrorArgs has errorText
 * look up the message and fill its placeholders, puts the caller's context in front and hands the
 * finished line to printErrorLine. Advice lines carry no code and go straight to the console. The
 * table is constant and no state is kept between calls, so the caller learns of an error only
 * through the returned -1.
 */
#include "base/errors.h"

#include <string>

#include "platform/console.h"

namespace {

struct ErrorEntry {
    ErrorCode code;
    const char* message;
};

// Every code of the program with its message. ERROR_EMPTY_NAME and
// ERROR_NOT_GOB have none on purpose: they print the fallback text.
const ErrorEntry kErrorTable[] = {
    {ERROR_NO_HANDLE, "no handle available for %s"},
    {ERROR_FILE_NOT_FOUND, "%s no found"},
    {ERROR_NOT_READY, "file system not ready"},
    {ERROR_LUMP_NOT_FOUND, "%s no found"},
    {ERROR_NO_CONTAINER, "container of %s no found"},
    {ERROR_CONTAINER_UNDEFINED, "cannot load %s, container undefined"},
    {ERROR_INPUT_OUTPUT, "%s, general input/output error"},
    {ERROR_LUMP_OVERFLOW, "%s, lump overflow"},
    {ERROR_NO_DIRECTORY, "no directory found in %s"},
    {ERROR_VERSION_UNSUPPORTED, "%s version unsupported"},
    {ERROR_NOT_GRP, "%s is not a valid GRP file"},
    {ERROR_NOT_RFF, "%s is not a valid RFF file"},
    {ERROR_NOT_WAD, "%s is not a valid WAD file"},
    {ERROR_NOT_PAK, "%s is not a valid PAK file"},
    {ERROR_NOT_BUILD_MAP, "%s is not a valid Build map"},
    {ERROR_BUILD_VERSION, "Unsupported version"},
    {ERROR_BUILD_SECTORS, "Unexpected number of Sectors"},
    {ERROR_BUILD_WALLS, "Unexpected number of Walls"},
    {ERROR_BUILD_SPRITES, "Unexpected number of Sprites"},
    {ERROR_DOOM_LINEDEFS, "Unexpected number of LineDefs"},
    {ERROR_DOOM_SIDEDEFS, "Unexpected number of SideDefs"},
    {ERROR_DOOM_VERTICES, "Unexpected number of Vertices"},
    {ERROR_DOOM_SECTORS, "Unexpected number of Sectors"},
    {ERROR_NOT_FLAT, "%s is not a valid flat texture"},
    {ERROR_DOOM_TEXTURE, "%s is not a supported Doom texture"},
    {ERROR_PNAMES, "PNAMES corrupted"},
    {ERROR_NO_PATCHES, "No wall patches found"},
    {ERROR_LEV_VERSION, "only maps version 2.1 are supported"},
    {ERROR_LEV_ARGUMENT_COUNT, "LINE[%i], expected %i arguments, found %i"},
    {ERROR_LEV_ARGUMENT, "LINE[%i], argument unknown"},
    {ERROR_LEV_VERTEX, "LINE[%i], vertex out of range"},
    {ERROR_LEV_TEXTURE, "LINE[%i], texture out of range"},
    {ERROR_LEV_SECTOR, "LINE[%i], sector out of range"},
    {ERROR_MIXED_RESOURCES, "mixed resources"},
    {ERROR_MODE_UNDEFINED, "working mode undefined"},
    {ERROR_TARGET_IS_SOURCE, "target %s would replace the source level"},
    {ERROR_OUTPUT_REPLACES_INPUT, "%s would replace %s"},
    {ERROR_OUT_OF_MEMORY, "out of memory"},
    {ERROR_CANNOT_WRITE, "cannot write %s: %s"},
    {ERROR_TEXTURES_NOT_WRITTEN, "textures not written"},
    {ERROR_SOME_TEXTURES_NOT_WRITTEN, "%i of %i textures not written"},
};

// Scans the table from the top, so the order of the entries is free as long as each code stands
// there once. A null result tells errorText to use its fallback.
const char* messageOf(int32_t code) {
    for (const ErrorEntry& entry : kErrorTable) {
        if (entry.code == code)
            return entry.message;
    }
    return nullptr;
}

}  // namespace

// The line must come without a line end, since the newline is written here after the coloured
// text.
void printErrorLine(std::string_view line) {
    consoleWriteInColor(line, ConsoleColor::Red);
    consoleWrite("\n");
}

void printAdviceLine(std::string_view context, std::string_view text) {
    consoleWrite(std::string(context) + ":: " + std::string(text) + "\n");
}

// Arguments fill the placeholders from left to right, and a placeholder with no argument left
// stays in the text as written. Code 101 with "a.map" gives "a.map no found"; code 108 has no
// entry, so it gives "unhandled error code 108" and its arguments are dropped.
std::string errorText(int32_t code, std::initializer_list<MsgArg> args) {
    const char* message = messageOf(code);
    if (!message)
        return "unhandled error code " + std::to_string(code);
    // The messages hold only %s and %i, which the printer writes as the table wants.
    return formatMessageArgs(message, args);
}

int32_t reportErrorArgs(std::string_view context, int32_t code,
                        std::initializer_list<MsgArg> args) {
    // Zero means no error, so a caller can pass on a result code without testing it first.
    if (code == 0)
        return 0;
    // With context "loadMap", code 203 becomes "loadMap:: Unexpected number of Walls".
    std::string line(context);
    line += ":: ";
    line += errorText(code, args);
    printErrorLine(line);
    return -1;
}

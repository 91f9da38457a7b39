#pragma once
// The error code table and its one reporter. reportError prints nothing for 0
// and one line "context:: message" for any other code; it never stops the run.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/print.h"

// Every code of the program. Each family of hundreds belongs to one stage:
// 1xx resources, 2xx Build maps, 3xx Doom maps and textures, 4xx Dark Forces
// levels, 5xx the main sequence, 6xx the writers of the map and the textures.
enum ErrorCode : int32_t {
    ERROR_NONE = 0,
    ERROR_NO_HANDLE = 100,
    ERROR_FILE_NOT_FOUND = 101,
    ERROR_NOT_READY = 102,
    ERROR_LUMP_NOT_FOUND = 103,
    ERROR_NO_CONTAINER = 104,
    ERROR_CONTAINER_UNDEFINED = 105,
    ERROR_INPUT_OUTPUT = 106,
    ERROR_LUMP_OVERFLOW = 107,
    ERROR_EMPTY_NAME = 108,
    ERROR_NO_DIRECTORY = 109,
    ERROR_VERSION_UNSUPPORTED = 110,
    ERROR_NOT_GRP = 111,
    ERROR_NOT_RFF = 112,
    ERROR_NOT_WAD = 113,
    ERROR_NOT_GOB = 114,
    ERROR_NOT_PAK = 115,
    ERROR_NOT_BUILD_MAP = 200,
    ERROR_BUILD_VERSION = 201,
    ERROR_BUILD_SECTORS = 202,
    ERROR_BUILD_WALLS = 203,
    ERROR_BUILD_SPRITES = 204,
    ERROR_DOOM_LINEDEFS = 300,
    ERROR_DOOM_SIDEDEFS = 301,
    ERROR_DOOM_VERTICES = 302,
    ERROR_DOOM_SECTORS = 303,
    ERROR_NOT_FLAT = 304,
    ERROR_DOOM_TEXTURE = 305,
    ERROR_PNAMES = 306,
    ERROR_NO_PATCHES = 307,
    ERROR_LEV_VERSION = 400,
    ERROR_LEV_ARGUMENT_COUNT = 401,
    ERROR_LEV_ARGUMENT = 402,
    ERROR_LEV_VERTEX = 403,
    ERROR_LEV_TEXTURE = 404,
    ERROR_LEV_SECTOR = 405,
    ERROR_MIXED_RESOURCES = 500,
    ERROR_MODE_UNDEFINED = 501,
    ERROR_TARGET_IS_SOURCE = 502,
    ERROR_OUTPUT_REPLACES_INPUT = 503,
    ERROR_OUT_OF_MEMORY = 504,
    ERROR_CANNOT_WRITE = 600,
    ERROR_TEXTURES_NOT_WRITTEN = 601,
    ERROR_SOME_TEXTURES_NOT_WRITTEN = 602,
};

// One error line: on a terminal it stands out in red from the progress lines.
void printErrorLine(std::string_view line);
// The line after an error that says what to do about it, "context:: text",
// in the colours of the progress lines.
void printAdviceLine(std::string_view context, std::string_view text);

// Text of a code with its %s / %i placeholders filled in order.
std::string errorText(int32_t code, std::initializer_list<MsgArg> args);
int32_t reportErrorArgs(std::string_view context, int32_t code, std::initializer_list<MsgArg> args);

// 0 when code is 0, -1 otherwise.
template <typename... Args>
int32_t reportError(std::string_view context, int32_t code, const Args&... args) {
    return reportErrorArgs(context, code, {MsgArg(args)...});
}

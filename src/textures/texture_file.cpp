/*
 * Prepares directories and names for exported textures and puts the finished bytes on disk. A
 * writer asks mayWriteTexture first, builds its bytes, and ends in saveTextureFile or, with a file
 * writer of its own, in commitTextureFile. Both outcomes are counted in the shared run state: a
 * kept file when the question is answered, written textures only after the commit succeeded.
 */
#include "textures/texture_file.h"

#include <vector>

#include "base/print.h"
#include "base/prompt.h"
#include "base/run_state.h"
#include "base/string_pool.h"
#include "platform/filesystem.h"

void putField(std::string& out, std::string_view text, size_t width) {
    // Cutting first keeps the padding length from wrapping below zero. A text that fills the width
    // gets no closing zero byte.
    std::string_view cut = text.substr(0, width);
    out.append(cut);
    out.append(width - cut.size(), '\0');
}

std::string textureName(std::string_view canvasName) {
    size_t dot = canvasName.rfind('.');
    return std::string(dot == std::string_view::npos ? canvasName : canvasName.substr(0, dot));
}

std::string normalizePath(std::string_view path) {
    path = stripSpaces(path);
    if (path.empty())
        return {};
    bool absolute = path.front() == '/' || path.front() == '\\';
    std::vector<std::string> parts;
    size_t start = 0;
    // A path ending in a separator gives one last empty part, which is dropped; start then passes
    // the size and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string part(path.substr(start, end - start));
        if (part == "..") {
            // With nothing left to remove, ".." stays: "a/../../b" gives "../b/".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (const auto& part : parts)
        result += part + "/";
    return result;
}

void makePath(std::string_view path) {
    std::string normalized = normalizePath(path);
    // Parents come before children: "/a/b/" tries "/a", then "/a/b". Searching from 1 skips a
    // leading separator, which would give an empty directory name.
    for (size_t slash = normalized.find('/', 1); slash != std::string::npos;
         slash = normalized.find('/', slash + 1)) {
        std::string directory = normalized.substr(0, slash);
        if (!directoryExists(directory))
            createDirectory(directory);
    }
    if (!normalized.empty() && !directoryExists(normalized))
        createDirectory(normalized);
}

bool mayWriteTexture(const std::string& fileName) {
    if (confirmReplace(fileName, runState().settings.runFlags, FLAG_REPLACE))
        return true;
    ++runState().output.textureFilesKept;
    return false;
}

bool commitTextureFile(std::string_view context, const std::string& fileName,
                       AtomicFileWriter& file, int32_t textures) {
    std::string error;
    if (file.commit(error)) {
        // A package adds all its textures at once.
        runState().output.texturesWritten += textures;
        return true;
    }
    printMessage(0, "%s:: cannot write %s (%s)", context, fileName, error);
    return false;
}

bool saveTextureFile(std::string_view context, const std::string& fileName,
                     const std::string& bytes, int32_t textures) {
    AtomicFileWriter file(fileName);
    file.write(bytes);
    return commitTextureFile(context, fileName, file, textures);
}

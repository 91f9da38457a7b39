/*
 * Strips the spaces around a name, then folds its case.
 */
#include "resources/lump_name.h"

#include "base/string_pool.h"

std::string trimmedLower(std::string_view text) {
    return foldCase(stripSpaces(text));
}

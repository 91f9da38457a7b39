#pragma once

#include <string>
#include <string_view>

// Trimmed of spaces and in lower case: the name under which GRP, RFF, GOB and
// PAK entries and container files are known.
std::string trimmedLower(std::string_view text);

#pragma once
// The replace prompt asked before any output file is written over an existing one.

#include <cstdint>
#include <string>

// 1-based number of the chosen option; options are "Yes/No/Always"-style.
// When stdin is not a terminal the answer is read from stdin; end of input
// answers with the option whose key is 'n' (No), or the last option if none.
int32_t askChoice(const std::string& question, const std::string& options);
// True when the caller may write the file: none exists, or it may be replaced.
// With atomic replacement the existing file is kept until the caller renames
// its finished output over it.
bool confirmReplace(const std::string& fileName, uint32_t& flags, uint32_t bit);

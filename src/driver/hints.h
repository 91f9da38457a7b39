#pragma once
// The lines that follow an error of the main sequence when the error alone
// does not tell the user what to do: one line each, printed right after the
// error it explains; nothing when there is no advice. The parser gives its
// own (options.cpp).

#include <string>
#include <string_view>
#include <vector>

#include "base/run_settings.h"
#include "resources/resource_set.h"

// After "working mode undefined": what each family needs.
void hintUndefinedMode();
// After "mixed resources": each file with its family, and the rule.
void hintMixedResources(const RunSettings& settings);
// After a failed map load: a named resource file that does not exist, no
// level named, or a level the resources do not hold (with the ones they hold).
void hintFailedLoad(const ResourceSet& set, const RunSettings& settings, WorkingMode mode);

// The levels of the working mode that the set holds, in name order, once each.
std::vector<std::string> levelsInResources(const ResourceSet& set, WorkingMode mode);
// Names with runs of consecutive numbers shortened: "MAP01 … MAP32, MAP35".
std::string levelRanges(const std::vector<std::string>& names);

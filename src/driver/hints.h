#pragma once
// The lines that follow an error when the error alone does not tell the user
// what to do. Each is one line in the "context:: text" style, printed right
// after the error it explains, and nothing is printed when there is no advice.

#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "driver/run_settings.h"
#include "resources/resource_set.h"

// After "Parameter unknown": the option was already given.
void hintUnknownArgument(const OptionTable& table, std::string_view argument);
// After "value unknown/invalid": why the option refused its value.
void hintRefusedValue(const OptionTable& table, const CommandOption& option);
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

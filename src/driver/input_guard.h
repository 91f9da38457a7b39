#pragma once
// No output of a run may take the place of one of its inputs: the target map,
// the texture package, the texture files and debug.log are compared, as the
// files they would replace, with the containers, the loose source level and
// the loose palette files.

#include <string>

#include "base/run_settings.h"
#include "map/map_data.h"

// Before anything is read or written: the outputs against the containers, the
// loose source level and the loose destination palette. False after printing
// the line "main:: OUTPUT would replace INPUT".
bool outputsSpareInputs(const RunSettings& settings, WorkingMode mode);
// Before the texture export, once the map has named its palette and its
// textures: the outputs, texture files included (debug.log aside, which is
// being written already), against both palettes when they are loose files.
bool outputsSparePalettes(const RunSettings& settings, const MapData& map);

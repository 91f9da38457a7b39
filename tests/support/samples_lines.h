#pragma once
// The bundled sample levels of the line-based families: a Doom map in a WAD
// and a Dark Forces level in a GOB, in the form of sample_levels.h.

#include "support/sample_levels.h"

// A Doom map (E1M1 of doomrooms.wad): a hall with a square pillar, a raised
// step east of it behind a two-sided line, and a low nook south of it.
SampleLevel doomRoomsSample();

// A Dark Forces level (rooms.lev in rooms.gob): a room with a pillar and a
// raised, lower-ceilinged alcove east of it.
SampleLevel jediRoomsSample();

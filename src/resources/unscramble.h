#pragma once

#include <cstdint>

// The XOR step of the RFF format, also used for Blood maps; changes the
// buffer in place.
void unscrambleBytes(uint8_t* buffer, uint32_t bufferLength, int32_t key, int32_t length,
                     int32_t step);

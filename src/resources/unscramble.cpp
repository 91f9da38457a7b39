/*
 * XORs the start of a buffer with a key that depends on position, so repeating the same call
 * restores the bytes.
 */
#include "resources/unscramble.h"

void unscrambleBytes(uint8_t* buffer, uint32_t bufferLength, int32_t key, int32_t length,
                     int32_t step) {
    if (buffer == nullptr || bufferLength == 0) {
        return;
    }
    uint32_t count = length <= 0 || static_cast<uint32_t>(length) > bufferLength
                         ? bufferLength
                         : static_cast<uint32_t>(length);
    if (step <= 0) {
        step = 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The sum wraps like the format's 32-bit arithmetic instead of overflowing.
        int32_t value = static_cast<int32_t>(static_cast<uint32_t>(key) + i);
        // With key 100 and step 2, bytes 0 and 1 use 50, bytes 2 and 3 use 51.
        buffer[i] ^= static_cast<uint8_t>((value / step) & 0xFF);
    }
}

#pragma once
// Reals become integers by rounding to the nearest, ties to even. The result
// is held inside the 32-bit range (NaN gives 0), so that a wild value from a
// damaged level can never make the conversion undefined.

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t roundToInt32(double value) {
    const double r = std::nearbyint(value);
    if (std::isnan(r)) {
        return 0;
    }
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(r);
}

// A whole number below 2^53, where the cast to an integer keeps every whole
// number and only those: the quick test of writers whose values are nearly
// all whole.
inline bool isExactWhole(double value) {
    constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
    return std::fabs(value) < kExactIntegers &&
           static_cast<double>(static_cast<int64_t>(value)) == value;
}

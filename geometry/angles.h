// Scalar helpers: angle conversion and wrapping, clamping, and float-to-integer conversions
// that do not depend on the processor's current rounding mode. "Extended" values are long
// double, the x87 80-bit format on x86.
#pragma once

#include <bit>
#include <cstdint>

// Single precision π/180, bit pattern 0x3C8EFA35.
inline constexpr float RadiansPerDegree = std::bit_cast<float>(0x3C8EFA35u);

inline float DegreesToRadians(float degrees) { return degrees * RadiansPerDegree; }
long double DegreesToRadiansExt(long double degrees);

void SineCosine(float angle, float &sine, float &cosine);
void SineCosineExt(long double angle, long double &sine, long double &cosine);

// atan2(√(1 − x²), x), in [0, π]; not-a-number outside [−1, 1], so clamp first.
float ArcCosine(float x);

// Brings an angle in degrees back to [−180, 180] with as little work as possible: one turn
// added or taken away up to ±540, whole turns beyond. Either edge may come out (900 gives
// −180, −540 gives −180, −900 gives 180).
float WrapDegrees(float angle);

// min if value < min; otherwise max if value > max; otherwise value. The minimum is tested
// first, so an inverted range gives min.
inline float ClampSingle(float value, float min, float max) {
  if (value < min)
    return min;
  if (value > max)
    return max;
  return value;
}

// Truncation toward zero. Values outside the integer range and not-a-number give the
// smallest integer, as the processor's own conversion does with exceptions masked.
int64_t TruncToInt64(long double value);
int32_t TruncToInt32(float value);

// Round to nearest, ties to even; out-of-range values as for TruncToInt64.
int64_t RoundToInt64(long double value);

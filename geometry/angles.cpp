#include "geometry/angles.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr int64_t OutOfRange64 = std::numeric_limits<int64_t>::min();
constexpr int32_t OutOfRange32 = std::numeric_limits<int32_t>::min();

} // namespace

long double DegreesToRadiansExt(long double degrees) { return degrees * (std::numbers::pi_v<long double> / 180); }

void SineCosine(float angle, float &sine, float &cosine) {
  // The compiler merges the pair into one sincos evaluation.
  sine = std::sin(angle);
  cosine = std::cos(angle);
}

void SineCosineExt(long double angle, long double &sine, long double &cosine) {
  sine = std::sin(angle);
  cosine = std::cos(angle);
}

float ArcCosine(float x) { return std::atan2(std::sqrt(1 - x * x), x); }

float WrapDegrees(float angle) {
  // n counts whole turns from −180 up to the angle. Truncating (the quotient is above 2 here,
  // so that is rounding down) keeps a − 360·n within [−180, 180); rounding to nearest would
  // throw half of all angles beyond ±540 a further turn out, 721 to −359. Dividing instead
  // of multiplying by 1/360 keeps whole turns exact in every rounding mode.
  const long double a = angle;
  if (a > 180) {
    if (a > 540)
      return static_cast<float>(a - 360.0L * static_cast<long double>(TruncToInt64((a + 180) / 360)));
    return angle - 360;
  }
  if (a < -180) {
    if (a < -540)
      return static_cast<float>(a + 360.0L * static_cast<long double>(TruncToInt64((180 - a) / 360)));
    return angle + 360;
  }
  return angle;
}

// A C++ conversion to an integer always truncates, whatever the rounding mode; only the range
// has to be checked first, because converting a value outside it is undefined.
int64_t TruncToInt64(long double value) {
  if (!(value >= -0x1p63L && value < 0x1p63L))
    return OutOfRange64;
  return static_cast<int64_t>(value);
}

int32_t TruncToInt32(float value) {
  if (!(value >= -0x1p31f && value < 0x1p31f))
    return OutOfRange32;
  return static_cast<int32_t>(value);
}

int64_t RoundToInt64(long double value) {
  if (!(value >= -0x1p63L && value < 0x1p63L))
    return OutOfRange64;
  int64_t whole = static_cast<int64_t>(value);
  // Exact: a long double holds every int64 and the difference is the value's own fraction
  // bits, so no rounding mode can change it.
  const long double fraction = value - static_cast<long double>(whole);
  const bool odd = (whole & 1) != 0;
  if (fraction > 0.5L || (fraction == 0.5L && odd)) {
    if (whole == std::numeric_limits<int64_t>::max())
      return OutOfRange64;
    ++whole;
  } else if (fraction < -0.5L || (fraction == -0.5L && odd)) {
    --whole;
  }
  return whole;
}

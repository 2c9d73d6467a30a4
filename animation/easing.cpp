#include "animation/easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using enum TEasingCurve;
using enum TEasingMode;

constexpr float Pi = std::numbers::pi_v<float>;

struct TNamedFamily {
  std::string_view Name;
  TEasingCurve Curve;
};
constexpr TNamedFamily Families[] = {
    {"sine", ecSine}, {"quad", ecQuad}, {"cubic", ecCubic}, {"quart", ecQuart},     {"quint", ecQuint},
    {"expo", ecExpo}, {"circ", ecCirc}, {"back", ecBack},   {"elastic", ecElastic}, {"bounce", ecBounce}};

// The "in" form of each family; out and in-out are made from it below, which is how the
// defining formulas relate for every family.
float EaseIn(TEasingCurve curve, float t) {
  switch (curve) {
  case ecSine: return 1 - std::cos(t * Pi / 2);
  case ecQuad: return t * t;
  case ecCubic: return t * t * t;
  case ecQuart: return t * t * t * t;
  case ecQuint: return t * t * t * t * t;
  case ecExpo: return t == 0 ? 0 : std::exp2(10 * t - 10);
  case ecCirc: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
  case ecBack: {
    constexpr float c1 = 1.70158f;
    return (c1 + 1) * t * t * t - c1 * t * t;
  }
  case ecElastic: {
    constexpr float c4 = 2 * Pi / 3;
    return t == 0 ? 0 : t == 1 ? 1 : -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * c4);
  }
  case ecBounce: {
    // Bounce is defined by its "out" form.
    const float u = 1 - t;
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    float out;
    if (u < 1 / d1)
      out = n1 * u * u;
    else if (u < 2 / d1)
      out = n1 * (u - 1.5f / d1) * (u - 1.5f / d1) + 0.75f;
    else if (u < 2.5f / d1)
      out = n1 * (u - 2.25f / d1) * (u - 2.25f / d1) + 0.9375f;
    else
      out = n1 * (u - 2.625f / d1) * (u - 2.625f / d1) + 0.984375f;
    return 1 - out;
  }
  default: return t;
  }
}

float EaseFamily(TEasingCurve curve, TEasingMode mode, float t) {
  switch (mode) {
  case emIn: return EaseIn(curve, t);
  case emOut: return 1 - EaseIn(curve, 1 - t);
  case emInOut: break;
  }
  // Back and elastic have in-out forms of their own (a larger overshoot, a longer period);
  // every other family's in-out is its "in" run twice as fast, then mirrored.
  if (curve == ecBack) {
    constexpr float c2 = 1.70158f * 1.525f;
    const float u = 2 * t;
    return t < 0.5f ? u * u * ((c2 + 1) * u - c2) / 2 : ((u - 2) * (u - 2) * ((c2 + 1) * (u - 2) + c2) + 2) / 2;
  }
  if (curve == ecElastic) {
    constexpr float c5 = 2 * Pi / 4.5f;
    if (t == 0 || t == 1)
      return t;
    const float wave = std::sin((20 * t - 11.125f) * c5);
    return t < 0.5f ? -std::exp2(20 * t - 10) * wave / 2 : std::exp2(-20 * t + 10) * wave / 2 + 1;
  }
  return t < 0.5f ? EaseIn(curve, 2 * t) / 2 : 1 - EaseIn(curve, 2 - 2 * t) / 2;
}

// One coordinate of the Bézier curve with end points 0 and 1 at parameter s.
float Bezier(float p1, float p2, float s) {
  const float u = 1 - s;
  return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}
float BezierSlope(float p1, float p2, float s) {
  const float u = 1 - s;
  return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

// The parameter s at which the curve's x equals t. x grows monotonically on 0..1 because x1
// and x2 lie in 0..1, so Newton's steps converge fast from s = t; where the slope vanishes
// (flat ends) bisection finishes the job.
float SolveBezierX(float x1, float x2, float t) {
  float s = t;
  for (int i = 0; i < 6; ++i) {
    const float error = Bezier(x1, x2, s) - t;
    if (std::fabs(error) < 1e-6f)
      return s;
    const float slope = BezierSlope(x1, x2, s);
    if (std::fabs(slope) < 1e-6f)
      break;
    s -= error / slope;
  }
  float low = 0, high = 1;
  s = t;
  for (int i = 0; i < 30 && high - low > 1e-7f; ++i) {
    if (Bezier(x1, x2, s) < t)
      low = s;
    else
      high = s;
    s = (low + high) / 2;
  }
  return s;
}

TEasing Bezier4(float x1, float y1, float x2, float y2) {
  TEasing easing;
  MakeCubicBezier(x1, y1, x2, y2, easing);
  return easing;
}

} // namespace

float EaseProgress(const TEasing &easing, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (easing.Curve) {
  case ecHold: return t < 1 ? 0.0f : 1.0f;
  case ecLinear:
  case ecSmooth: return t;
  case ecCubicBezier: {
    const auto &[x1, y1, x2, y2] = easing.Bezier;
    return Bezier(y1, y2, SolveBezierX(x1, x2, t));
  }
  default: return EaseFamily(easing.Curve, easing.Mode, t);
  }
}

bool MakeCubicBezier(float x1, float y1, float x2, float y2, TEasing &easing) {
  for (float v : {x1, y1, x2, y2})
    if (!std::isfinite(v))
      return false;
  if (x1 < 0 || x1 > 1 || x2 < 0 || x2 > 1)
    return false;
  easing = TEasing{ecCubicBezier, emIn, {x1, y1, x2, y2}};
  return true;
}

bool EasingFromName(std::string_view name, TEasing &easing) {
  struct TFixed {
    std::string_view Name;
    TEasing Easing;
  };
  // CSS's own control points for its named curves.
  static const TFixed fixed[] = {{"hold", {ecHold}},
                                 {"linear", {ecLinear}},
                                 {"smooth", {ecSmooth}},
                                 {"ease", Bezier4(0.25f, 0.1f, 0.25f, 1)},
                                 {"ease-in", Bezier4(0.42f, 0, 1, 1)},
                                 {"ease-out", Bezier4(0, 0, 0.58f, 1)},
                                 {"ease-in-out", Bezier4(0.42f, 0, 0.58f, 1)}};
  for (const TFixed &f : fixed)
    if (f.Name == name) {
      easing = f.Easing;
      return true;
    }
  const std::pair<std::string_view, TEasingMode> modes[] = {{"-in-out", emInOut}, {"-in", emIn}, {"-out", emOut}};
  for (const TNamedFamily &family : Families)
    for (const auto &[suffix, mode] : modes)
      if (name.size() == family.Name.size() + suffix.size() && name.starts_with(family.Name) &&
          name.ends_with(suffix)) {
        easing = TEasing{family.Curve, mode, {}};
        return true;
      }
  return false;
}

std::string KnownEasingNames() {
  std::string names = "hold, linear, smooth, ease, ease-in, ease-out, ease-in-out, cubic-bezier(x1, y1, x2, y2)";
  for (const TNamedFamily &family : Families)
    names += ", " + std::string(family.Name) + "-in/-out/-in-out";
  return names;
}

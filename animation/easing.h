// Easing: how a value travels from one key to the next. A curve maps the progress t of a
// segment (0 at the key before, 1 at the key it eases into) to the share of the change made.
//
// Families follow the usual defining formulas (sine, quad, cubic, quart, quint, expo, circ,
// back, elastic, bounce), each as in, out and in-out; the CSS names (ease, ease-in, ease-out,
// ease-in-out) are cubic-bezier curves with CSS's control points, solved for x → t as CSS
// does. Hold keeps the previous value until the key's own time. Smooth is linear in time: the
// track lays a curve through the neighbouring keys instead (animation/track.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class TEasingCurve : uint8_t {
  ecHold,
  ecLinear,
  ecSmooth,
  ecCubicBezier,
  ecSine,
  ecQuad,
  ecCubic,
  ecQuart,
  ecQuint,
  ecExpo,
  ecCirc,
  ecBack,
  ecElastic,
  ecBounce
};

enum class TEasingMode : uint8_t { emIn, emOut, emInOut };

struct TEasing {
  TEasingCurve Curve = TEasingCurve::ecLinear;
  TEasingMode Mode = TEasingMode::emIn;
  // ecCubicBezier: x1, y1, x2, y2 (x1 and x2 within 0..1).
  std::array<float, 4> Bezier{};
};

// The share of the change made at progress t, for t in 0..1 (t outside is clamped). Back and
// elastic overshoot: their share leaves 0..1 on the way.
float EaseProgress(const TEasing &easing, float t);

// A curve through (0, 0), (x1, y1), (x2, y2), (1, 1); false when x1 or x2 is outside 0..1 or
// a value is not finite, because x must grow with time for the curve to be a function of it.
bool MakeCubicBezier(float x1, float y1, float x2, float y2, TEasing &easing);

// "hold", "linear", "smooth", "ease", "ease-in", "ease-out", "ease-in-out", and each family as
// "quad-in", "quad-out", "quad-in-out" and so on; false for any other name.
bool EasingFromName(std::string_view name, TEasing &easing);

// The names EasingFromName knows, for messages and the documentation's plot.
std::string KnownEasingNames();

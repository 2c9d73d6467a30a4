/*
 * Computes orbit and look-at motions each frame from bound Position, Direction and Up values, and
 * writes the results back through the same bindings. An orbit turns a fixed offset taken at its
 * start about the target's current position, and a look-at squares Up against the new direction.
 */
#include "animation/motion.h"

#include "animation/interpolation.h"

#include <algorithm>
#include <cmath>

namespace {

float Dot(const TVector4 &a, const TVector4 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TVector4 Cross(const TVector4 &a, const TVector4 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0};
}

TVector4 Offset(const TVector4 &to, const TVector4 &from) {
  return {to[0] - from[0], to[1] - from[1], to[2] - from[2], 0};
}

} // namespace

TVector4 RotateAbout(const TVector4 &v, const TVector4 &axis, float angle) {
  // Rodrigues' formula.
  const float c = std::cos(angle), s = std::sin(angle);
  // An axis too short to normalise falls back to world Y.
  const TVector4 k = NormalizedOr(axis, {0, 1, 0, 0});
  const TVector4 kv = Cross(k, v);
  const float along = Dot(k, v) * (1 - c);
  return {v[0] * c + kv[0] * s + k[0] * along, v[1] * c + kv[1] * s + k[1] * along, v[2] * c + kv[2] * s + k[2] * along,
          0};
}

void TOrbitMotion::Apply(float t) const {
  if (!(t >= Start))
    return;
  const float elapsed = std::min(t, End) - Start;
  // The offset comes from each object's track at Start, or from its value at binding, never from
  // the current position, so the orbit gathers no drift from earlier frames.
  const TVector4 startOffset = Offset(ObjectAtStart.At(Start), TargetAtStart.At(Start));
  // Converts degrees to radians; elapsed stops growing at End, which freezes the angle.
  const TVector4 turned = RotateAbout(startOffset, Axis, DegreesPerSecond * elapsed * 0.017453292519943295f);
  TVector4 at = Target.Read();
  for (int i = 0; i < 3; ++i)
    at[i] += turned[i];
  if (t > End && ObjectAtStart.Track) {
    const TVector4 now = ObjectAtStart.Track->Evaluate(t);
    const TVector4 then = ObjectAtStart.Track->Evaluate(End);
    for (int i = 0; i < 3; ++i)
      at[i] += now[i] - then[i];
  }
  Object.Write(at);
}

void TLookAtMotion::Apply(float t) const {
  if (!(t >= Start && t <= End))
    return;
  const TVector4 none{0, 0, 0, 0};
  const TVector4 direction = NormalizedOr(Offset(Target.Read(), Object.Read()), none);
  if (direction == none)
    return;
  const TVector4 oldUp = Up.Read();
  const float along = Dot(oldUp, direction);
  // Removes Up's part along the new direction, keeping the lean it had.
  TVector4 up = NormalizedOr(
      {oldUp[0] - along * direction[0], oldUp[1] - along * direction[1], oldUp[2] - along * direction[2], 0}, none);
  if (up == none) {
    // Looking along the old Up: take the world axis least along the new direction.
    const TVector4 axes[] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}};
    const TVector4 *best = &axes[0];
    for (const TVector4 &axis : axes)
      if (std::fabs(Dot(axis, direction)) < std::fabs(Dot(*best, direction)))
        best = &axis;
    const float a = Dot(*best, direction);
    up = NormalizedOr({(*best)[0] - a * direction[0], (*best)[1] - a * direction[1], (*best)[2] - a * direction[2], 0},
                      *best);
  }
  Direction.Write(direction);
  Up.Write(up);
}

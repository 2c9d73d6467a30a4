// Motions that keys express badly: an orbit of an object about a target at a steady rate,
// and an object that keeps looking at a target while things move.
//
// Both work on the Position, Direction and Up values of the two objects, which are taken in
// their parents' frames: the objects should share a frame, as a scene's objects and cameras
// do (both roots of a scene sit at its origin). A title applies its tracks first, then its
// orbits, then its look-ats, so a look-at sees where tracks and orbits have put both objects.
#pragma once

#include "animation/binding.h"
#include "animation/track.h"
#include "geometry/vector_types.h"

#include <limits>

// Where an object stands at a given time, without applying anything: its Position track, or
// the value it had when the title was bound.
struct TPositionSource {
  const TTrack *Track = nullptr;
  TVector4 Fixed{0, 0, 0, 1};
  TVector4 At(float t) const { return Track ? Track->Evaluate(t) : Fixed; }
};

// From Start on, the object turns about the target's current position at DegreesPerSecond,
// counter-clockwise seen from the tip of Axis (a right-hand turn), at the distance and height
// it had from the target at Start; after End it stays where the turn ended, carried on from
// there by as far as its own Position track moves after End (so that a move can follow the
// turn without knowing where the turn ends). Before Start it is left alone.
struct TOrbitMotion {
  TPropertyBinding Object; // the object's Position
  TPropertyBinding Target; // the target's Position
  TPositionSource ObjectAtStart;
  TPositionSource TargetAtStart;
  TVector4 Axis{0, 1, 0, 0};
  float DegreesPerSecond = 0;
  float Start = 0;
  float End = std::numeric_limits<float>::infinity();

  void Apply(float t) const;
};

// From Start to End the object's Direction points at the target, and its Up is kept square to
// it (leaning as it leaned before; looking along its old Up it takes the world axis most square
// to the new direction, Y first, then Z, then X). Outside that time, and while the two stand at one point, the object
// is left alone.
struct TLookAtMotion {
  TPropertyBinding Object; // the object's Position
  TPropertyBinding Target; // the target's Position
  TPropertyBinding Direction;
  TPropertyBinding Up;
  float Start = 0;
  float End = std::numeric_limits<float>::infinity();

  void Apply(float t) const;
};

// v turned by angle radians about the unit axis, counter-clockwise seen from its tip.
TVector4 RotateAbout(const TVector4 &v, const TVector4 &axis, float angle);

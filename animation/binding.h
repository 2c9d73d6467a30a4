// A binding: where a track's values go. It is resolved from a path "Object.Property[.Sub…]"
// through the published properties of a component tree (components/properties.h): the first
// name is the owner itself or one of its components, each further name a published property,
// descending through owned sub-objects ("Material.FrontProperties.Diffuse").
//
// What the path ends on decides the kind of track it takes: a number property (single,
// double, integer) a number; coordinates a vector, except Direction, Up and SpotDirection,
// which are directions; a colour (a sub-object publishing Red, Green, Blue and Alpha) a
// colour; booleans, enumerations, sets, texts and references are held.
//
// A binding points into the tree it was resolved in and must not outlive it. Writes go
// through the published setters (or the coordinates' own, for one report per vector), so the
// usual change notification reaches the scene.
#pragma once

#include "animation/title_error.h"
#include "animation/track.h"
#include "components/properties.h"
#include "geometry/vector_types.h"

#include <array>
#include <string>
#include <string_view>

class TComponent;
class TGLCoordinates;

class TPropertyBinding {
public:
  // Raises ETitleError at the place of the name that cannot be resolved (at.Column is that
  // of the path's first character).
  static TPropertyBinding Resolve(TComponent &owner, std::string_view path, const std::string &file, TTextPosition at);

  TTrackKind Kind() const { return m_Kind; }
  // The component the path starts from.
  TComponent &Component() const { return *m_Component; }
  const std::string &Path() const { return m_Path; }
  // For held values: the property's kind, names and reference rules.
  const TPropertyInfo &Info() const { return m_Parts[0]; }
  TGLCoordinates *Coordinates() const { return m_Coordinates; }

  // The value now (numbers in component 0, colours as RGBA); held bindings read 0.
  TVector4 Read() const;
  // Numbers round to the nearest integer within the property's range for integer
  // properties; coordinates keep their W.
  void Write(const TVector4 &value) const;
  void WriteHeld(const TPropertyValue &value) const;

private:
  TTrackKind m_Kind = TTrackKind::tkNumber;
  TComponent *m_Component = nullptr;
  std::string m_Path;
  TGLCoordinates *m_Coordinates = nullptr;
  // The property itself, or Red, Green, Blue and Alpha of a colour. Copies of the published
  // entries: their getters and setters point into the tree, not into the short-lived publisher.
  std::array<TPropertyInfo, 4> m_Parts;
};

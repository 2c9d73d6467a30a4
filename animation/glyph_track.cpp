/*
 * Resolves glyph-track paths of the form Object.Glyphs.Property or Object.Lines.Property against a
 * component tree, and evaluates a bound glyph track into its target's per-glyph states.
 * IsGlyphPath decides which paths take this route, and ResolveGlyphTrack, meant only for such
 * paths, fills in target, unit, property and track kind. Apply takes one budget by reference
 * across calls, so the caller can cap how many states a frame writes.
 */
#include "animation/glyph_track.h"

#include "components/component.h"

#include <algorithm>

namespace {

constexpr std::string_view GlyphPropertyNames = "Offset, Scale, Color, Opacity";

// The root is matched by its own name before FindComponent is asked.
TComponent *FindObject(TComponent &root, std::string_view name) {
  const std::string object(name);
  return root.Name() == object ? &root : root.FindComponent(object);
}

} // namespace

bool IsGlyphPath(TComponent &root, std::string_view path) {
  const std::size_t dot = path.find('.');
  if (dot == std::string_view::npos)
    return false;
  // The unit is the text between the first and second dots, or up to the end when there is no
  // second dot.
  const std::string_view unit = path.substr(dot + 1, path.find('.', dot + 1) - (dot + 1));
  if (unit != "Glyphs" && unit != "Lines")
    return false;
  TComponent *component = FindObject(root, path.substr(0, dot));
  return component && dynamic_cast<TAnimatedGlyphs *>(component);
}

TGlyphTrack ResolveGlyphTrack(TComponent &root, std::string_view path, const std::string &file, TTextPosition at) {
  const std::size_t dot = path.find('.');
  const std::size_t second = path.find('.', dot + 1);
  const std::string_view unit = path.substr(dot + 1, second - (dot + 1));
  TGlyphTrack track;
  track.Target = dynamic_cast<TAnimatedGlyphs *>(FindObject(root, path.substr(0, dot)));
  track.Unit = unit == "Lines" ? TGlyphUnit::guLine : TGlyphUnit::guGlyph;
  const std::string walked(path.substr(0, second));
  // A path with nothing after the unit is reported at the unit's first column.
  if (second == std::string_view::npos) {
    TTextPosition place = at;
    place.Column += static_cast<int>(dot + 1);
    throw ETitleError(file, place,
                      "expected a glyph property after '" + walked + "': " + std::string(GlyphPropertyNames));
  }
  const std::string_view name = path.substr(second + 1);
  TTextPosition place = at;
  place.Column += static_cast<int>(second + 1);
  struct TEntry {
    std::string_view Name;
    TGlyphProperty Property;
    TTrackKind Kind;
  };
  static constexpr TEntry properties[] = {{"Offset", TGlyphProperty::gpOffset, TTrackKind::tkVector},
                                          {"Scale", TGlyphProperty::gpScale, TTrackKind::tkVector},
                                          {"Color", TGlyphProperty::gpColor, TTrackKind::tkColor},
                                          {"Opacity", TGlyphProperty::gpOpacity, TTrackKind::tkNumber}};
  const auto found =
      std::find_if(std::begin(properties), std::end(properties), [&](const TEntry &e) { return e.Name == name; });
  // The unknown name is cut to 64 characters in the message.
  if (found == std::end(properties))
    throw ETitleError(file, place,
                      "unknown glyph property '" + std::string(name.substr(0, 64)) + "' of " + walked +
                          "; expected one of: " + std::string(GlyphPropertyNames));
  track.Property = found->Property;
  track.Track = TTrack(found->Kind);
  return track;
}

float TGlyphTrack::EndTime() const {
  // The range's end is clamped to the units counted at binding, and the last unit starts (units −
  // First − 1) staggers after the first. Example: range 2 to 9 of 20 glyphs with stagger 0.05
  // gives units 10, so the result is the track's end plus 7 × 0.05 = 0.35 s.
  const std::size_t units = BoundCount == 0 ? 0 : std::min(Last, BoundCount - 1) + 1;
  return Track.EndTime() + Stagger * static_cast<float>(units > First + 1 ? units - First - 1 : 0);
}

bool TGlyphTrack::Apply(float t, std::size_t &budget) const {
  const std::span<TGlyphState> states = Target->GlyphStates(Unit);
  // States are fetched afresh each frame, so a range starting past the current count writes
  // nothing and uses none of the budget.
  if (First >= states.size())
    return true;
  const std::size_t end = std::min(Last, states.size() - 1) + 1;
  const bool enough = end - First <= budget;
  // Example: range 2 to 9 with budget 3 writes units 2, 3 and 4, leaves the budget at 0 and
  // returns false.
  const std::size_t stop = enough ? end : First + budget;
  budget -= stop - First;
  for (std::size_t i = First; i < stop; ++i) {
    const TVector4 v = Track.Evaluate(t - Stagger * static_cast<float>(i - First));
    TGlyphState &state = states[i];
    switch (Property) {
    case TGlyphProperty::gpOffset: state.Offset = {v[0], v[1], v[2]}; break;
    case TGlyphProperty::gpScale: state.Scale = {v[0], v[1], v[2]}; break;
    case TGlyphProperty::gpColor:
      state.Color = v;
      state.HasColor = true;
      break;
    case TGlyphProperty::gpOpacity: state.Opacity = v[0]; break;
    }
  }
  return enough;
}

// Glyph tracks: keys for the glyphs or lines of a text (TAnimatedGlyphs, geometry/glyph_states.h)
// rather than for one property. `track Text1.Glyphs.Offset range 0 to 9 stagger 0.05` gives each
// glyph of the range the same keys, each one `stagger` seconds after the one before it.
//
//   Offset   vector  scene units added to the glyph's place in the text
//   Scale    vector  about the glyph's (line's) ink centre; a number scales all three axes
//   Color    colour  replaces the material's diffuse colour
//   Opacity  number  multiplies the colour's alpha; 0 hides the glyph
//
// Glyphs count in logical (reading) order, spaces included; lines from the first.
#pragma once

#include "animation/title_error.h"
#include "animation/track.h"
#include "geometry/glyph_states.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

class TComponent;

enum class TGlyphProperty : std::uint8_t { gpOffset, gpScale, gpColor, gpOpacity };

// Glyph states a title's glyph tracks may set in one frame, summed over its tracks: past it the
// player warns once and leaves the rest at rest.
inline constexpr std::size_t MaxAnimatedGlyphs = std::size_t(1) << 18;

struct TGlyphTrack {
  TTrack Track{TTrackKind::tkNumber};
  TAnimatedGlyphs *Target = nullptr;
  TGlyphUnit Unit = TGlyphUnit::guGlyph;
  TGlyphProperty Property = TGlyphProperty::gpOffset;
  std::size_t First = 0;
  std::size_t Last = std::numeric_limits<std::size_t>::max(); // inclusive
  float Stagger = 0;
  // Glyphs or lines of the range when the title was read, for its duration.
  std::size_t BoundCount = 0;

  float EndTime() const;
  // Writes the value of every glyph or line of the range at time t into the target's states,
  // within budget (decreased by what it uses); false when the budget ran out.
  bool Apply(float t, std::size_t &budget) const;
};

// Whether path names the glyphs or lines of a text of root ("Text1.Glyphs…"); such a track is
// read by ResolveGlyphTrack.
bool IsGlyphPath(TComponent &root, std::string_view path);

// The target, unit, property and kind of track of a glyph path; the range and stagger still to
// be set. Raises ETitleError at the place of a name that is not a glyph property.
TGlyphTrack ResolveGlyphTrack(TComponent &root, std::string_view path, const std::string &file, TTextPosition at);

// A title's animation bound to its objects: tracks with their bindings, glyph tracks with their
// texts, orbits and look-ats, the segments and the fields with the values they ended with.
// Apply(t) sets every animated property to its value at title time t: tracks first, then the
// glyph states of every text that has glyph tracks, then orbits, then look-ats.
//
// It points into the component tree it was bound in (animation/binding.h) and must not
// outlive it; it can be moved but not copied, because motions point at its tracks.
#pragma once

#include "animation/animation_section.h"
#include "animation/binding.h"
#include "animation/glyph_track.h"
#include "animation/motion.h"
#include "animation/track.h"
#include "geometry/engine_warnings.h"

#include <cstddef>
#include <string>
#include <vector>

class TComponent;

class TTitleAnimation {
public:
  struct TBoundTrack {
    TTrack Track;
    TPropertyBinding Binding;
  };

  TTitleAnimation() = default;
  TTitleAnimation(TTitleAnimation &&) = default;
  TTitleAnimation &operator=(TTitleAnimation &&) = default;
  TTitleAnimation(const TTitleAnimation &) = delete;
  TTitleAnimation &operator=(const TTitleAnimation &) = delete;

  void Apply(float t);
  // The time of the last key, segment end or motion end (0 for a title that holds still).
  float Duration() const;

  const std::vector<TBoundTrack> &Tracks() const { return m_Tracks; }
  const std::vector<TGlyphTrack> &GlyphTracks() const { return m_GlyphTracks; }
  const std::vector<TSegment> &Segments() const { return m_Segments; }
  const std::vector<TField> &Fields() const { return m_Fields; }

private:
  friend TTitleAnimation BindAnimation(TAnimationText section, TComponent &root, const std::string &file);

  std::vector<TBoundTrack> m_Tracks;
  // The held key each held track wrote last, so that a text or a reference is written when
  // it changes, not on every frame.
  std::vector<std::size_t> m_WrittenHeldKeys;
  std::vector<TGlyphTrack> m_GlyphTracks;
  // Every text the glyph tracks animate, once.
  std::vector<TAnimatedGlyphs *> m_GlyphTargets;
  std::string m_File;
  TWarnOnce m_TooManyGlyphs;
  // What a motion writes and no track drives: the value the object tree gave it, written again
  // at the start of every frame, so that a frame depends on its time alone and not on the
  // frames drawn before it.
  struct TRest {
    TPropertyBinding Binding;
    TVector4 Value;
  };
  std::vector<TRest> m_Rests;
  std::vector<TOrbitMotion> m_Orbits;
  std::vector<TLookAtMotion> m_LookAts;
  std::vector<TSegment> m_Segments;
  std::vector<TField> m_Fields;
};

// Resolves every track and motion under root and reads each key's value as its property
// takes it. Raises ETitleError at the place of a path that does not resolve or of a value of
// the wrong type.
TTitleAnimation BindAnimation(TAnimationText section, TComponent &root, const std::string &file);

/*
 * Binds a parsed animation section to a component tree and plays the result. BindAnimation
 * resolves every track path, converts each key literal to the form its track takes, and raises
 * ETitleError at the place of any mismatch. It also records orbits, look-ats and the resting
 * values those motions overwrite. Apply runs in a fixed order each frame: rests, property tracks,
 * glyph tracks under one shared budget, orbits, then look-ats, so each step sees what earlier
 * steps wrote. Duration is the latest time any track, segment or motion reaches.
 */
#include "animation/title_animation.h"

#include "components/component.h"
#include "components/valuetext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using enum TLiteral::TKind;

// Marks a held track as not yet written, so the first Apply writes every held track.
constexpr std::size_t NoHeldKey = std::numeric_limits<std::size_t>::max();

class TKeyReader {
public:
  TKeyReader(TComponent &root, const std::string &file) : m_Root(root), m_File(file) {}

  // A number fills x. A colour comes from a colour literal or from a tuple of at least three
  // numbers, with alpha 1 when there are only three. Vectors and directions need exactly three
  // numbers and get w 0. Example: (1, 0.5, 0) as a colour gives (1, 0.5, 0, 1).
  TVector4 Blended(TTrackKind kind, const TLiteral &value) const {
    switch (kind) {
    case TTrackKind::tkNumber:
      if (value.Kind == lkNumber)
        return {static_cast<float>(value.Numbers[0]), 0, 0, 0};
      throw Wrong(value, "a number");
    case TTrackKind::tkColor:
      if (value.Kind == lkColor)
        return value.Color;
      if (value.Kind == lkTuple && value.Numbers.size() >= 3)
        return Tuple(value, 1);
      throw Wrong(value, "a colour: #RRGGBB, #RRGGBBAA or (red, green, blue[, alpha])");
    default:
      if (value.Kind == lkTuple && value.Numbers.size() == 3)
        return Tuple(value, 0);
      throw Wrong(value, kind == TTrackKind::tkDirection ? "a direction (x, y, z)" : "a vector (x, y, z)");
    }
  }

  TPropertyValue Held(const TPropertyInfo &info, const TLiteral &value) const {
    switch (info.Kind) {
    case TPropertyKind::pkBoolean:
      if (value.Kind == lkWord && (value.Text == "True" || value.Text == "False"))
        return value.Text == "True";
      throw Wrong(value, "True or False");
    case TPropertyKind::pkString:
      if (value.Kind == lkString)
        return value.Text;
      throw Wrong(value, "a string");
    // An enumeration word becomes its index in info.Names, and a set becomes a bit mask of such
    // indices, so [B, D] over names A, B, C, D gives 0b1010.
    case TPropertyKind::pkEnumeration:
      if (value.Kind == lkWord)
        if (const auto ordinal = Ordinal(info, value.Text); ordinal >= 0)
          return static_cast<int64_t>(ordinal);
      throw Wrong(value, "one of: " + NameList(info));
    case TPropertyKind::pkSet: {
      if (value.Kind != lkSet)
        throw Wrong(value, "a set of [" + NameList(info) + "]");
      int64_t bits = 0;
      for (const std::string &name : value.Names) {
        const int ordinal = Ordinal(info, name);
        if (ordinal < 0)
          throw Wrong(value, "members among: " + NameList(info));
        bits |= int64_t(1) << ordinal;
      }
      return bits;
    }
    case TPropertyKind::pkReference: {
      // nil gives a null reference; any other word is matched against the root's name, then looked
      // up with FindComponent. An unknown word and a known object of the wrong class are reported
      // with different messages.
      if (value.Kind == lkWord && value.Text == "nil")
        return static_cast<TComponent *>(nullptr);
      TComponent *component = value.Kind != lkWord          ? nullptr
                              : m_Root.Name() == value.Text ? &m_Root
                                                            : m_Root.FindComponent(value.Text);
      if (value.Kind == lkWord && !component)
        throw ETitleError(m_File, value.At, "unknown object '" + value.Text + "'");
      if (!component || !info.AcceptsReference(*component))
        throw Wrong(value, "the name of a " + info.ReferenceClass + " or nil");
      return component;
    }
    default: throw Wrong(value, "a value");
    }
  }

  // When the object exists, this first checks that it publishes a Position of object kind, so the
  // message names a scene object. When it does not exist, the path goes straight to
  // TPropertyBinding::Resolve.
  TPropertyBinding Position(const std::string &object, TTextPosition at) const {
    if (TComponent *component = m_Root.Name() == object ? &m_Root : m_Root.FindComponent(object)) {
      TPropertyPublisher publisher;
      component->PublishProperties(publisher);
      const TPropertyInfo *position = publisher.Find("Position");
      if (!position || position->Kind != TPropertyKind::pkObject)
        throw ETitleError(m_File, at, "'" + object + "' has no Position; expected a scene object");
    }
    return TPropertyBinding::Resolve(m_Root, object + ".Position", m_File, at);
  }

  TPropertyBinding Resolve(const std::string &path, TTextPosition at) const {
    return TPropertyBinding::Resolve(m_Root, path, m_File, at);
  }

  TGlyphTrack Glyphs(const TTrackText &text) const {
    TGlyphTrack track = ResolveGlyphTrack(m_Root, text.Path, m_File, text.At);
    const bool glyphs = track.Unit == TGlyphUnit::guGlyph;
    // BoundCount is taken once, here; it bounds the range check below and the track's EndTime.
    track.BoundCount = track.Target->AnimatedCount(track.Unit);
    if (text.Range.HasRange) {
      track.First = text.Range.First;
      track.Last = text.Range.Last;
      // Last is inclusive, so with 12 glyphs the highest allowed value is 11 and the message shows
      // 0 to 11. A track without a range keeps Last at its maximum, which EndTime and Apply clamp.
      if (track.Last >= track.BoundCount) {
        const std::string object = text.Path.substr(0, text.Path.find('.'));
        const std::string units = glyphs ? " glyphs" : " lines";
        throw ETitleError(m_File, text.Range.RangeAt,
                          "the range " + std::to_string(track.First) + " to " + std::to_string(track.Last) +
                              " is past the text: " + object + " has " + std::to_string(track.BoundCount) + units +
                              (track.BoundCount > 0 ? " (0 to " + std::to_string(track.BoundCount - 1) + ")" : ""));
      }
    }
    track.Stagger = text.Range.Stagger;
    for (const TKeyText &key : text.Keys) {
      // A scale may be one number for all three axes.
      const TVector4 value =
          track.Property == TGlyphProperty::gpScale && key.Value.Kind == lkNumber
              ? TVector4{static_cast<float>(key.Value.Numbers[0]), static_cast<float>(key.Value.Numbers[0]),
                         static_cast<float>(key.Value.Numbers[0]), 0}
              : Blended(track.Track.Kind(), key.Value);
      track.Track.AddKey(key.Time, key.Easing, value);
    }
    return track;
  }

private:
  // fourth fills w when only three numbers are given: 1 for colours, 0 for vectors.
  static TVector4 Tuple(const TLiteral &value, float fourth) {
    const auto &n = value.Numbers;
    return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
            n.size() > 3 ? static_cast<float>(n[3]) : fourth};
  }
  static int Ordinal(const TPropertyInfo &info, const std::string &name) {
    const auto found = std::find(info.Names.begin(), info.Names.end(), name);
    return found == info.Names.end() ? -1 : static_cast<int>(found - info.Names.begin());
  }
  static std::string NameList(const TPropertyInfo &info) {
    std::string names;
    for (std::string_view name : info.Names)
      names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
  }
  ETitleError Wrong(const TLiteral &value, const std::string &expected) const {
    return ETitleError(m_File, value.At, "a value of the wrong type; expected " + expected);
  }

  TComponent &m_Root;
  const std::string &m_File;
};

// The track that drives the coordinates of binding, if one does.
const TTrack *DrivingTrack(const std::vector<TTitleAnimation::TBoundTrack> &tracks, const TPropertyBinding &binding) {
  // Returns the first match; a binding no track drives gives null, which makes a TPositionSource
  // use its fixed value.
  for (const auto &bound : tracks)
    if (bound.Binding.Coordinates() == binding.Coordinates())
      return &bound.Track;
  return nullptr;
}

} // namespace

TTitleAnimation BindAnimation(TAnimationText section, TComponent &root, const std::string &file) {
  const TKeyReader reader(root, file);
  TTitleAnimation animation;
  animation.m_Tracks.reserve(section.Tracks.size());
  animation.m_File = file;
  for (const TTrackText &text : section.Tracks) {
    if (IsGlyphPath(root, text.Path)) {
      animation.m_GlyphTracks.push_back(reader.Glyphs(text));
      TAnimatedGlyphs *target = animation.m_GlyphTracks.back().Target;
      // Each text's glyph states are begun and ended once per frame, so a target is listed once
      // however many tracks it has.
      if (std::find(animation.m_GlyphTargets.begin(), animation.m_GlyphTargets.end(), target) ==
          animation.m_GlyphTargets.end())
        animation.m_GlyphTargets.push_back(target);
      continue;
    }
    // Range and stagger belong only to glyph tracks; the error points at the range when one is
    // given, otherwise at the stagger.
    if (text.Range.HasRange || text.Range.HasStagger)
      throw ETitleError(file, text.Range.HasRange ? text.Range.RangeAt : text.Range.StaggerAt,
                        "range and stagger are for the glyphs or lines of a text (Text1.Glyphs.Offset), not for " +
                            text.Path);
    TPropertyBinding binding = reader.Resolve(text.Path, text.At);
    TTrack track(binding.Kind());
    for (const TKeyText &key : text.Keys) {
      // Held-kind bindings take values converted by Held and ignore the key's easing; every other
      // kind takes a blended vector along with the easing.
      const bool added = binding.Kind() == TTrackKind::tkHeld
                             ? track.AddHeldKey(key.Time, reader.Held(binding.Info(), key.Value))
                             : track.AddKey(key.Time, key.Easing, reader.Blended(binding.Kind(), key.Value));
      if (!added) // the parser has put the keys in order: only a direction can be refused here
        throw ETitleError(file, key.Value.At, "a direction of zero length; expected (x, y, z) not all 0");
    }
    animation.m_Tracks.push_back({std::move(track), std::move(binding)});
  }
  animation.m_WrittenHeldKeys.assign(animation.m_Tracks.size(), NoHeldKey);
  for (const TOrbitText &text : section.Orbits) {
    TOrbitMotion orbit;
    orbit.Object = reader.Position(text.Object, text.ObjectAt);
    orbit.Target = reader.Position(text.Target, text.TargetAt);
    // Captures where each object stands at Start: its driving track when it has one, otherwise its
    // value now, at binding.
    orbit.ObjectAtStart = {DrivingTrack(animation.m_Tracks, orbit.Object), orbit.Object.Read()};
    orbit.TargetAtStart = {DrivingTrack(animation.m_Tracks, orbit.Target), orbit.Target.Read()};
    orbit.Axis = text.Axis;
    orbit.DegreesPerSecond = text.DegreesPerSecond;
    orbit.Start = text.Start;
    orbit.End = text.End;
    animation.m_Orbits.push_back(std::move(orbit));
  }
  for (const TMotionText &text : section.LookAts) {
    TLookAtMotion look;
    look.Object = reader.Position(text.Object, text.ObjectAt);
    look.Target = reader.Position(text.Target, text.TargetAt);
    look.Direction = reader.Resolve(text.Object + ".Direction", text.ObjectAt);
    look.Up = reader.Resolve(text.Object + ".Up", text.ObjectAt);
    look.Start = text.Start;
    look.End = text.End;
    animation.m_LookAts.push_back(std::move(look));
  }
  // Records, once per binding, the value a motion-written property has at binding, unless a track
  // already drives it. Apply writes these values back first each frame, so a frame depends only on
  // t. For example, seeking back before an orbit's Start, where the orbit writes nothing, returns
  // the object to its bound place rather than leaving it where the last frame put it.
  auto rest = [&](const TPropertyBinding &written) {
    if (DrivingTrack(animation.m_Tracks, written))
      return;
    for (const TTitleAnimation::TRest &known : animation.m_Rests)
      if (known.Binding.Coordinates() == written.Coordinates())
        return;
    animation.m_Rests.push_back({written, written.Read()});
  };
  for (const TOrbitMotion &orbit : animation.m_Orbits)
    rest(orbit.Object);
  for (const TLookAtMotion &look : animation.m_LookAts) {
    rest(look.Direction);
    rest(look.Up);
  }
  animation.m_Segments = std::move(section.Segments);
  animation.m_Fields = std::move(section.Fields);
  return animation;
}

void TTitleAnimation::Apply(float t) {
  for (const TRest &rest : m_Rests)
    rest.Binding.Write(rest.Value);
  for (std::size_t i = 0; i < m_Tracks.size(); ++i) {
    const TBoundTrack &bound = m_Tracks[i];
    if (bound.Track.Kind() != TTrackKind::tkHeld) {
      bound.Binding.Write(bound.Track.Evaluate(t));
    } else if (const std::size_t key = bound.Track.HeldKeyAt(t); key != m_WrittenHeldKeys[i]) {
      bound.Binding.WriteHeld(bound.Track.HeldValue(key));
      m_WrittenHeldKeys[i] = key;
    }
  }
  // One budget covers every target in the frame, so MaxAnimatedGlyphs bounds the total across all
  // texts, not the count for each text.
  std::size_t budget = MaxAnimatedGlyphs;
  for (TAnimatedGlyphs *target : m_GlyphTargets) {
    target->BeginGlyphStates();
    for (const TGlyphTrack &track : m_GlyphTracks)
      if (track.Target == target && !track.Apply(t, budget))
        m_TooManyGlyphs.Warn(m_File + ": glyph tracks animate more than " + std::to_string(MaxAnimatedGlyphs) +
                             " glyphs a frame; the rest stay at rest");
    target->EndGlyphStates();
  }
  for (const TOrbitMotion &orbit : m_Orbits)
    orbit.Apply(t);
  for (const TLookAtMotion &look : m_LookAts)
    look.Apply(t);
}

float TTitleAnimation::Duration() const {
  float end = 0;
  for (const TBoundTrack &bound : m_Tracks)
    end = std::max(end, bound.Track.EndTime());
  for (const TGlyphTrack &track : m_GlyphTracks)
    end = std::max(end, track.EndTime());
  for (const TSegment &segment : m_Segments)
    end = std::max(end, segment.End);
  // A motion with no finite End counts only to its Start, so an endless orbit leaves the duration
  // finite.
  auto motionEnd = [&](float start, float stop) { end = std::max(end, std::isfinite(stop) ? stop : start); };
  for (const TOrbitMotion &orbit : m_Orbits)
    motionEnd(orbit.Start, orbit.End);
  for (const TLookAtMotion &look : m_LookAts)
    motionEnd(look.Start, look.End);
  return end;
}

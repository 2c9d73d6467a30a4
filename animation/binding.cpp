/*
 * Resolves a dotted path to a property of a component tree, then reads and writes that property as
 * a TVector4 or as a held value. Resolve walks the names through each object's published
 * properties, descending into sub-objects. At the last name it records which kind of track fits
 * and which coordinates or property entries to use. Read, Write and WriteHeld use only that
 * record. Every resolve error names the offending piece of the path at its own column.
 */
#include "animation/binding.h"

#include "components/component.h"
#include "geometry/coordinates.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

using enum TPropertyKind;

// 'Camera1.Position' gives {"Camera1", "Position"}; an empty path gives one empty name, and 'A..B'
// gives an empty middle name. The views point into path, which Resolve relies on for error
// columns.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = path.find('.', start);
    names.push_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos)
      return names;
    start = dot + 1;
  }
}

// Lists the names a path may use, for error messages, leaving out Name and Tag; if nothing else is
// published it gives "none".
std::string PropertyNames(const TPropertyPublisher &publisher) {
  std::string names;
  for (const TPropertyInfo &info : publisher.Properties())
    if (info.Name != "Name" && info.Name != "Tag")
      names += (names.empty() ? "" : ", ") + info.Name;
  return names.empty() ? "none" : names;
}

// A sub-object counts as a colour only when it publishes all four of Red, Green, Blue and Alpha as
// single-precision properties.
bool IsColor(TPersistent &object) {
  TPropertyPublisher publisher;
  object.PublishProperties(publisher);
  for (const char *name : {"Red", "Green", "Blue", "Alpha"}) {
    const TPropertyInfo *info = publisher.Find(name);
    if (!info || info->Kind != pkSingle)
      return false;
  }
  return true;
}

std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (std::string_view piece : pieces)
    joined += piece;
  return joined;
}

bool IsDirectionName(std::string_view name) { return name == "Direction" || name == "Up" || name == "SpotDirection"; }

} // namespace

TPropertyBinding TPropertyBinding::Resolve(TComponent &owner, std::string_view path, const std::string &file,
                                           TTextPosition at) {
  const std::vector<std::string_view> names = SplitPath(path);
  // Moves the error to the bad name: for 'Camera1.Positon' and index 1, the column lands 8 past
  // at.Column, because each name is a view into path.
  auto fail = [&](std::size_t index, const std::string &what) -> ETitleError {
    TTextPosition place = at;
    place.Column += static_cast<int>(names[index].data() - path.data());
    return ETitleError(file, place, what);
  };
  TPropertyBinding binding;
  binding.m_Path = std::string(path);
  const std::string componentName(names[0]);
  // The owner matches its own name before its components are searched.
  binding.m_Component = owner.Name() == componentName ? &owner : owner.FindComponent(componentName);
  if (componentName.empty() || !binding.m_Component)
    throw fail(0, "unknown object '" + componentName + "'; expected the name of an object of the title");
  if (names.size() == 1)
    throw fail(0, "expected a property after '" + componentName + "' (" + componentName + ".Position)");

  TPersistent *object = binding.m_Component;
  std::string walked = componentName;
  for (std::size_t i = 1; i < names.size(); ++i) {
    TPropertyPublisher publisher;
    object->PublishProperties(publisher);
    const std::string name(names[i]);
    // Name is never found, so a path cannot animate an object's name.
    const TPropertyInfo *info = name == "Name" ? nullptr : publisher.Find(name);
    if (!info)
      throw fail(i, Joined({"unknown property '", name, "' of ", walked, " (", object->ClassName(),
                            "); expected one of: ", PropertyNames(publisher)}));
    const bool last = i + 1 == names.size();
    // An object property before the last name is descended into; any other kind there fails, and
    // the error points at the name that follows it.
    if (info->Kind == pkObject && !last) {
      object = info->Object;
      walked += "." + name;
      continue;
    }
    if (!last)
      throw fail(i + 1, Joined({"'", walked, ".", name, "' is a value and has no property '", names[i + 1], "'"}));
    switch (info->Kind) {
    case pkSingle:
    case pkDouble:
    case pkInteger:
      binding.m_Kind = TTrackKind::tkNumber;
      binding.m_Parts[0] = *info;
      break;
    case pkBoolean:
    case pkEnumeration:
    case pkSet:
    case pkString:
    case pkReference:
      binding.m_Kind = TTrackKind::tkHeld;
      binding.m_Parts[0] = *info;
      break;
    case pkObject:
      // Coordinates take precedence over the colour test; Direction, Up and SpotDirection become
      // direction tracks and every other coordinates become vector tracks.
      if (auto *coordinates = dynamic_cast<TGLCoordinates *>(info->Object)) {
        binding.m_Coordinates = coordinates;
        binding.m_Kind = IsDirectionName(name) ? TTrackKind::tkDirection : TTrackKind::tkVector;
      } else if (IsColor(*info->Object)) {
        binding.m_Kind = TTrackKind::tkColor;
        TPropertyPublisher channels;
        info->Object->PublishProperties(channels);
        const char *channelNames[] = {"Red", "Green", "Blue", "Alpha"};
        for (int c = 0; c < 4; ++c)
          binding.m_Parts[c] = *channels.Find(channelNames[c]);
      } else {
        TPropertyPublisher inner;
        info->Object->PublishProperties(inner);
        throw fail(i, Joined({"'", walked, ".", name,
                              "' has no value of its own; expected one of its properties: ", PropertyNames(inner)}));
      }
      break;
    case pkCollection: throw fail(i, Joined({"'", walked, ".", name, "' is a collection, which cannot be animated"}));
    }
  }
  return binding;
}

TVector4 TPropertyBinding::Read() const {
  // Coordinates take precedence over m_Kind whenever they are set.
  if (m_Coordinates)
    return m_Coordinates->Values();
  // A value holding any other alternative reads as 0.
  auto number = [](const TPropertyInfo &info) -> float {
    const TPropertyValue value = info.Get();
    if (const float *f = std::get_if<float>(&value))
      return *f;
    if (const double *d = std::get_if<double>(&value))
      return static_cast<float>(*d);
    if (const int64_t *i = std::get_if<int64_t>(&value))
      return static_cast<float>(*i);
    return 0;
  };
  switch (m_Kind) {
  case TTrackKind::tkNumber: return {number(m_Parts[0]), 0, 0, 0};
  case TTrackKind::tkColor: return {number(m_Parts[0]), number(m_Parts[1]), number(m_Parts[2]), number(m_Parts[3])};
  default: return {0, 0, 0, 0};
  }
}

void TPropertyBinding::Write(const TVector4 &value) const {
  if (m_Coordinates) {
    // W is taken from the coordinates, so a track drives only X, Y and Z.
    TVector4 v = value;
    v[3] = m_Coordinates->W();
    if (!m_Coordinates->SameAs(v)) // one report per vector, none when nothing moved
      m_Coordinates->SetFromVector4(v);
    return;
  }
  auto write = [](const TPropertyInfo &info, float x) {
    switch (info.Kind) {
    case pkSingle: info.Set(x); break;
    case pkDouble: info.Set(static_cast<double>(x)); break;
    case pkInteger: {
      // A NaN reads as the low end: the setter must never see an out-of-range value.
      const double rounded = std::nearbyint(static_cast<double>(x));
      // With Min 0 and Max 5, 7.6 rounds to 8 and writes 5, and -3 writes 0. Max is compared as a
      // double before the cast, so a huge value is never converted out of range.
      const double clamped = rounded > static_cast<double>(info.Min) ? rounded : static_cast<double>(info.Min);
      info.Set(clamped >= static_cast<double>(info.Max) ? info.Max : static_cast<int64_t>(clamped));
      break;
    }
    default: break;
    }
  };
  if (m_Kind == TTrackKind::tkColor) {
    for (int c = 0; c < 4; ++c)
      write(m_Parts[c], value[c]);
  } else if (m_Kind == TTrackKind::tkNumber) {
    write(m_Parts[0], value[0]);
  }
}

void TPropertyBinding::WriteHeld(const TPropertyValue &value) const {
  // Does nothing for any kind but held.
  if (m_Kind == TTrackKind::tkHeld)
    m_Parts[0].Set(value);
}

// Which installed faces shaped text may come from: the named family through fontconfig, then a
// declared chain of families for the script of a run, DejaVu Sans last. Only families that are
// installed take part; tools/packages.txt installs the ones the tests and examples use.
#pragma once

#include "components/enumeration.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum class TTextSlant : std::uint8_t { tsRoman, tsItalic, tsOblique };
constexpr auto EnumNames(TTextSlant) { return MakeEnumNames("tsRoman", "tsItalic", "tsOblique"); }

// What a text asks for: a family, a weight on the CSS scale (400 regular, 700 bold) and a slant.
struct TTextFaceRequest {
  std::string Family;
  int Weight = 400;
  TTextSlant Slant = TTextSlant::tsRoman;
};

// One installed face as fontconfig chose it for a request.
struct TFaceMatch {
  std::string Family;
  std::string Style;
  std::string File;
  int Index = 0;
  // The family lacks the asked weight or slant: fontconfig's configuration asks for it to be
  // made by thickening or slanting the outlines.
  bool SyntheticBold = false;
  bool SyntheticSlant = false;
  // The transform fontconfig asks for (xx, xy, yx, yy); identity unless slanted.
  double Matrix[4] = {1, 0, 0, 1};

  bool Transform() const { return Matrix[0] != 1 || Matrix[1] != 0 || Matrix[2] != 0 || Matrix[3] != 1; }
};

// The families tried, in order, for a run in the script with the given ISO 15924 tag (HarfBuzz's
// script value, e.g. 'Arab'), after the named family and before LastResortFamily.
std::span<const char *const> ScriptFallbackFamilies(std::uint32_t scriptTag);
inline constexpr const char *LastResortFamily = "DejaVu Sans";

// fontconfig's best scalable face for the request. exactFamily: only a face of that family
// (nothing when it is not installed); otherwise whatever fontconfig substitutes.
std::optional<TFaceMatch> MatchFace(const TTextFaceRequest &request, bool exactFamily);

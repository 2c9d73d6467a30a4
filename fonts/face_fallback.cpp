/*
 * Chooses fonts for text through fontconfig. A fixed table gives, for each script tag, the
 * fallback families to try. MatchFace turns a family, weight and slant request into the installed
 * face fontconfig picks, together with the synthetic bold and slant that fontconfig's rules ask
 * for. Patterns are held by unique pointers, so each early return frees them, and strings read
 * from a pattern are copied out before it goes.
 */
#include "fonts/face_fallback.h"

#include "fonts/font_backend.h"

#include <array>
#include <memory>

namespace {

// Packs four characters into one value, the first in the top byte: Tag('L', 'a', 't', 'n') is
// 0x4C61746E.
constexpr std::uint32_t Tag(char a, char b, char c, char d) {
  return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}

// Count tells how many leading entries of Families are used; the spare entries are null and are
// never handed out.
struct TScriptFamilies {
  std::uint32_t Script;
  std::array<const char *, 3> Families;
  std::size_t Count;
};

// Noto first where it covers the script; Droid Sans Fallback is the small CJK face.
constexpr std::array<TScriptFamilies, 14> ScriptTable{{
    {Tag('A', 'r', 'a', 'b'), {"Noto Sans Arabic", "Noto Naskh Arabic", nullptr}, 2},
    {Tag('H', 'e', 'b', 'r'), {"Noto Sans Hebrew", nullptr, nullptr}, 1},
    {Tag('D', 'e', 'v', 'a'), {"Noto Sans Devanagari", nullptr, nullptr}, 1},
    {Tag('B', 'e', 'n', 'g'), {"Noto Sans Bengali", nullptr, nullptr}, 1},
    {Tag('T', 'a', 'm', 'l'), {"Noto Sans Tamil", nullptr, nullptr}, 1},
    {Tag('T', 'h', 'a', 'i'), {"Noto Sans Thai", nullptr, nullptr}, 1},
    {Tag('G', 'e', 'o', 'r'), {"Noto Sans Georgian", nullptr, nullptr}, 1},
    {Tag('A', 'r', 'm', 'n'), {"Noto Sans Armenian", nullptr, nullptr}, 1},
    {Tag('E', 't', 'h', 'i'), {"Noto Sans Ethiopic", nullptr, nullptr}, 1},
    {Tag('H', 'a', 'n', 'i'), {"Noto Sans CJK SC", "Droid Sans Fallback", nullptr}, 2},
    {Tag('H', 'i', 'r', 'a'), {"Noto Sans CJK JP", "Droid Sans Fallback", nullptr}, 2},
    {Tag('K', 'a', 'n', 'a'), {"Noto Sans CJK JP", "Droid Sans Fallback", nullptr}, 2},
    {Tag('H', 'a', 'n', 'g'), {"Noto Sans CJK KR", "Droid Sans Fallback", nullptr}, 2},
    {Tag('L', 'a', 't', 'n'), {"Noto Sans", nullptr, nullptr}, 1},
}};
// Greek, Cyrillic and whatever has no row of its own.
constexpr std::array<const char *, 1> OtherFamilies{"Noto Sans"};

struct TPatternDeleter {
  void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;

// Gives an empty string when the object is absent. The value belongs to the pattern, so it is
// copied into the returned string before the caller frees the pattern.
std::string PatternString(FcPattern *pattern, const char *object) {
  FcChar8 *value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
    return {};
  return reinterpret_cast<const char *>(value);
}

// A matched face may carry several family names; each is compared ignoring case, and any one equal
// to the request counts.
bool HasFamily(FcPattern *font, const std::string &family) {
  FcChar8 *value = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (value && FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8 *>(family.c_str())) == 0)
      return true;
  return false;
}

// Any value outside the three named slants also falls through to roman.
int FcSlant(TTextSlant slant) {
  switch (slant) {
  case TTextSlant::tsItalic: return FC_SLANT_ITALIC;
  case TTextSlant::tsOblique: return FC_SLANT_OBLIQUE;
  case TTextSlant::tsRoman: break;
  }
  return FC_SLANT_ROMAN;
}

} // namespace

// Linear search in table order: the first row with the tag wins, and a tag without a row gets
// OtherFamilies.
std::span<const char *const> ScriptFallbackFamilies(std::uint32_t scriptTag) {
  for (const TScriptFamilies &row : ScriptTable)
    if (row.Script == scriptTag)
      return {row.Families.data(), row.Count};
  return OtherFamilies;
}

std::optional<TFaceMatch> MatchFace(const TTextFaceRequest &request, bool exactFamily) {
  FcConfig *config = SharedFontConfig();
  // A configuration that failed to load makes every match fail, instead of falling back to
  // fontconfig's default configuration.
  if (!config)
    return std::nullopt;
  TPattern pattern(FcPatternCreate());
  if (!pattern)
    return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(request.Family.c_str()));
  // Clamped into 1..1000, OpenType's weight range, before conversion: 0 becomes 1, and 1200
  // becomes 1000.
  const int weight = request.Weight < 1 ? 1 : (request.Weight > 1000 ? 1000 : request.Weight);
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, FcSlant(request.Slant));
  // Asks fontconfig for scalable outline faces only, so bitmap faces are not chosen.
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Both substitution steps must run before FcFontMatch: the configuration's edits first, then
  // defaults for whatever is still unset.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  TPattern font(FcFontMatch(config, pattern.get(), &result));
  // With exactFamily, a substitute is refused: asking for a family that is not installed gives
  // nullopt instead of fontconfig's nearest face.
  if (!font || (exactFamily && !HasFamily(font.get(), request.Family)))
    return std::nullopt;
  // The request merged with the face, with the configuration's rendering edits applied: this
  // is where fontconfig says whether the face needs synthetic bold or slant.
  TPattern prepared(FcFontRenderPrepare(config, pattern.get(), font.get()));
  if (!prepared)
    return std::nullopt;
  TFaceMatch match;
  match.File = PatternString(prepared.get(), FC_FILE);
  // A face without a file path cannot be loaded, so it counts as no match.
  if (match.File.empty())
    return std::nullopt;
  FcPatternGetInteger(prepared.get(), FC_INDEX, 0, &match.Index);
  match.Family = PatternString(prepared.get(), FC_FAMILY);
  match.Style = PatternString(prepared.get(), FC_STYLE);
  FcBool embolden = FcFalse;
  FcPatternGetBool(prepared.get(), FC_EMBOLDEN, 0, &embolden);
  match.SyntheticBold = embolden == FcTrue;
  FcMatrix *matrix = nullptr;
  // Slant shows up as a shear, so a nonzero xy term marks synthetic slant. The whole matrix is
  // kept so that Transform() can tell it from identity.
  if (FcPatternGetMatrix(prepared.get(), FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
    match.Matrix[0] = matrix->xx;
    match.Matrix[1] = matrix->xy;
    match.Matrix[2] = matrix->yx;
    match.Matrix[3] = matrix->yy;
    match.SyntheticSlant = matrix->xy != 0;
  }
  return match;
}

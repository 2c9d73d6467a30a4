#include "fonts/outline_font.h"

#include "fonts/cp1251.h"
#include "fonts/font_backend.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

struct TPatternDeleter {
  void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
struct TFontSetDeleter {
  void operator()(FcFontSet *set) const { FcFontSetDestroy(set); }
};
struct TLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct TFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;

// A face opened for its glyphs, on first use.
struct TOpenFace {
  std::unique_ptr<FT_FaceRec_, TFaceDeleter> Face;
  bool Embolden = false;
  // fontconfig's synthetic slant (or any other transform it asks for).
  bool Transform = false;
  FT_Matrix Matrix{};
  TGlyphFace Info;
};

std::string PatternString(FcPattern *pattern, const char *object) {
  FcChar8 *value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
    return {};
  return reinterpret_cast<const char *>(value);
}

FcConfig *Config() { return SharedFontConfig(); }

FT_Fixed ToFixed(double value) { return static_cast<FT_Fixed>(std::lround(value * 65536.0)); }

// One face that glyphs may come from, in the order faces are tried.
struct TCandidate {
  // Owned by the font's font sets and requests.
  FcPattern *Font;
  FcPattern *Request;
  std::unique_ptr<TOpenFace> Open;
  bool Unusable = false;
};

// The request for a family in the asked weight and slant, with the configuration's
// substitutions applied, as fontconfig expects it for matching.
TPattern MakeRequest(FcConfig *config, const std::string &family, TFontStyles style) {
  TPattern request(FcPatternCreate());
  if (!request)
    return request;
  FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
  FcPatternAddInteger(request.get(), FC_WEIGHT,
                      style.Contains(TFontStyle::fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(request.get(), FC_SLANT, style.Contains(TFontStyle::fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(request.get(), FC_OUTLINE, FcTrue);
  FcConfigSubstitute(config, request.get(), FcMatchPattern);
  FcDefaultSubstitute(request.get());
  return request;
}

bool HasFamily(FcPattern *font, const char *family) {
  FcChar8 *value = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (value && FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8 *>(family)) == 0)
      return true;
  return false;
}

// C0 and C1 control characters are never drawn, whatever a face maps them to.
bool IsControl(char32_t character) { return character < 0x20 || (character >= 0x7F && character < 0xA0); }

} // namespace

struct TOutlineFont::TImpl {
  // Declared before the faces, so that it is released after them.
  std::unique_ptr<FT_LibraryRec_, TLibraryDeleter> Library;
  std::vector<TPattern> Requests;
  std::vector<std::unique_ptr<FcFontSet, TFontSetDeleter>> Sets;
  std::vector<TCandidate> Candidates;

  // Appends font to the faces tried, unless the same face of the same file is there already.
  void AddCandidate(FcPattern *font, FcPattern *request) {
    const std::string file = PatternString(font, FC_FILE);
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    for (const TCandidate &candidate : Candidates) {
      int otherIndex = 0;
      FcPatternGetInteger(candidate.Font, FC_INDEX, 0, &otherIndex);
      if (otherIndex == index && PatternString(candidate.Font, FC_FILE) == file)
        return;
    }
    Candidates.push_back({font, request, nullptr});
  }

  TOpenFace *OpenFace(TCandidate &candidate) {
    if (candidate.Unusable)
      return nullptr;
    if (candidate.Open)
      return candidate.Open.get();
    candidate.Unusable = true;
    // The request merged with the face, with the configuration's rendering edits applied:
    // this is where fontconfig says whether the face needs synthetic bold or slant.
    TPattern prepared(FcFontRenderPrepare(Config(), candidate.Request, candidate.Font));
    if (!prepared)
      return nullptr;
    const std::string file = PatternString(prepared.get(), FC_FILE);
    int faceIndex = 0;
    FcPatternGetInteger(prepared.get(), FC_INDEX, 0, &faceIndex);
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(Library.get(), file.c_str(), faceIndex, &face) != 0)
      return nullptr;
    auto open = std::make_unique<TOpenFace>();
    open->Face.reset(face);
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
        (face->charmap == nullptr && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0))
      return nullptr;
    FcBool embolden = FcFalse;
    FcPatternGetBool(prepared.get(), FC_EMBOLDEN, 0, &embolden);
    open->Embolden = embolden == FcTrue;
    FcMatrix *matrix = nullptr;
    if (FcPatternGetMatrix(prepared.get(), FC_MATRIX, 0, &matrix) == FcResultMatch && matrix &&
        (matrix->xx != 1 || matrix->xy != 0 || matrix->yx != 0 || matrix->yy != 1)) {
      open->Transform = true;
      open->Matrix = {ToFixed(matrix->xx), ToFixed(matrix->xy), ToFixed(matrix->yx), ToFixed(matrix->yy)};
    }
    open->Info = {PatternString(prepared.get(), FC_FAMILY), PatternString(prepared.get(), FC_STYLE), file,
                  open->Embolden, open->Transform && matrix->xy != 0};
    candidate.Unusable = false;
    candidate.Open = std::move(open);
    return candidate.Open.get();
  }

  // The first face that has a glyph for character, with that glyph loaded into its slot,
  // unscaled.
  TOpenFace *LoadGlyph(char32_t character) {
    if (IsControl(character))
      return nullptr;
    for (TCandidate &candidate : Candidates) {
      FcCharSet *charset = nullptr;
      if (FcPatternGetCharSet(candidate.Font, FC_CHARSET, 0, &charset) != FcResultMatch ||
          !FcCharSetHasChar(charset, character))
        continue;
      TOpenFace *face = OpenFace(candidate);
      if (!face)
        continue;
      const FT_UInt glyph = FT_Get_Char_Index(face->Face.get(), character);
      if (glyph != 0 && FT_Load_Glyph(face->Face.get(), glyph, FT_LOAD_NO_SCALE) == 0 &&
          face->Face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        return face;
    }
    return nullptr;
  }
};

TOutlineFont::TOutlineFont(std::unique_ptr<TImpl> impl) : m_Impl(std::move(impl)) {}

TOutlineFont::~TOutlineFont() = default;

std::unique_ptr<TOutlineFont> TOutlineFont::Create(const std::string &faceName, TFontStyles style) {
  FcConfig *config = Config();
  if (!config)
    return nullptr;
  auto impl = std::make_unique<TImpl>();
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0)
    return nullptr;
  impl->Library.reset(library);

  FcResult result = FcResultNoMatch;
  TPattern request = MakeRequest(config, Cp1251ToUtf8(faceName), style);
  if (!request)
    return nullptr;
  // Trimmed: a face that covers nothing the faces before it do not is left out. The first
  // face with a given character is never one of those.
  std::unique_ptr<FcFontSet, TFontSetDeleter> sorted(FcFontSort(config, request.get(), FcTrue, nullptr, &result));
  if (!sorted || sorted->nfont == 0)
    return nullptr;

  // The named face first (fontconfig's best match), then the declared fallback families in
  // the asked style, and fontconfig's own order only for what none of those has: so which
  // other fonts happen to be installed never changes a glyph that a declared face has.
  impl->AddCandidate(sorted->fonts[0], request.get());
  for (const char *family : GlyphFallbackFamilies) {
    TPattern fallbackRequest = MakeRequest(config, family, style);
    if (!fallbackRequest)
      continue;
    // Untrimmed, so that every face of the family is there to be picked out.
    std::unique_ptr<FcFontSet, TFontSetDeleter> faces(
        FcFontSort(config, fallbackRequest.get(), FcFalse, nullptr, &result));
    if (!faces)
      continue;
    for (int i = 0; i < faces->nfont; ++i)
      if (HasFamily(faces->fonts[i], family))
        impl->AddCandidate(faces->fonts[i], fallbackRequest.get());
    impl->Requests.push_back(std::move(fallbackRequest));
    impl->Sets.push_back(std::move(faces));
  }
  for (int i = 1; i < sorted->nfont; ++i)
    impl->AddCandidate(sorted->fonts[i], request.get());
  impl->Requests.push_back(std::move(request));
  impl->Sets.push_back(std::move(sorted));

  bool anyFace = false;
  for (std::size_t i = 0; i < impl->Candidates.size() && !anyFace; ++i)
    anyFace = impl->OpenFace(impl->Candidates[i]) != nullptr;
  if (!anyFace)
    return nullptr;
  return std::unique_ptr<TOutlineFont>(new TOutlineFont(std::move(impl)));
}

TGlyphOutline TOutlineFont::Glyph(unsigned char code, double deviation) {
  TOpenFace *face = m_Impl->LoadGlyph(Cp1251ToUnicode(code));
  if (!face)
    return {};
  return SlotOutline(face->Face.get(), face->Embolden, face->Transform ? &face->Matrix : nullptr, deviation);
}

std::optional<TGlyphFace> TOutlineFont::Face(unsigned char code) {
  if (TOpenFace *face = m_Impl->LoadGlyph(Cp1251ToUnicode(code)))
    return face->Info;
  return std::nullopt;
}

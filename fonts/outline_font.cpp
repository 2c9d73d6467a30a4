#include "fonts/outline_font.h"

#include "fonts/cp1251.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

struct TConfigDeleter {
  void operator()(FcConfig *config) const { FcConfigDestroy(config); }
};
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

// Outlines are handled at 64 times their design units, so that emboldening and slanting,
// which FreeType does in integer coordinates, keep a sixty-fourth of a unit of precision.
constexpr FT_Fixed OutlineScale = 64;

// One face of the sorted list, opened on first use.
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

// fontconfig's configuration and font list, loaded once for the process and freed at its end.
// Our own rather than fontconfig's default one: that one is made by FcInit and partly lost
// until FcFini, which cannot be called while the toolkit may still be using fontconfig.
FcConfig *Config() {
  static const std::unique_ptr<FcConfig, TConfigDeleter> config(FcInitLoadConfigAndFonts());
  return config.get();
}

FT_Fixed ToFixed(double value) { return static_cast<FT_Fixed>(std::lround(value * 65536.0)); }

// FreeType's outline walk calls back from C: the builder's failures are kept here and raised
// once FreeType has returned.
struct TDecomposition {
  TGlyphContourBuilder *Builder;
  double Scale;
  std::exception_ptr Failure;

  template <class F> static int Guard(void *user, F step) {
    auto *self = static_cast<TDecomposition *>(user);
    try {
      step(*self->Builder, self->Scale);
      return 0;
    } catch (...) {
      self->Failure = std::current_exception();
      return 1;
    }
  }
};

int MoveTo(const FT_Vector *to, void *user) {
  return TDecomposition::Guard(user, [&](TGlyphContourBuilder &b, double k) { b.MoveTo(to->x * k, to->y * k); });
}
int LineTo(const FT_Vector *to, void *user) {
  return TDecomposition::Guard(user, [&](TGlyphContourBuilder &b, double k) { b.LineTo(to->x * k, to->y * k); });
}
int ConicTo(const FT_Vector *control, const FT_Vector *to, void *user) {
  return TDecomposition::Guard(user, [&](TGlyphContourBuilder &b, double k) {
    b.ConicTo(control->x * k, control->y * k, to->x * k, to->y * k);
  });
}
int CubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
  return TDecomposition::Guard(user, [&](TGlyphContourBuilder &b, double k) {
    b.CubicTo(c1->x * k, c1->y * k, c2->x * k, c2->y * k, to->x * k, to->y * k);
  });
}

} // namespace

struct TOutlineFont::TImpl {
  // Declared before the faces, so that it is released after them.
  std::unique_ptr<FT_LibraryRec_, TLibraryDeleter> Library;
  TPattern Request;
  std::unique_ptr<FcFontSet, TFontSetDeleter> Fonts;
  std::vector<std::unique_ptr<TOpenFace>> Faces;
  std::vector<bool> Unusable;

  TOpenFace *OpenFace(int index) {
    if (Unusable[index])
      return nullptr;
    if (Faces[index])
      return Faces[index].get();
    Unusable[index] = true;
    // The request merged with the face, with the configuration's rendering edits applied:
    // this is where fontconfig says whether the face needs synthetic bold or slant.
    TPattern prepared(FcFontRenderPrepare(Config(), Request.get(), Fonts->fonts[index]));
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
    Unusable[index] = false;
    Faces[index] = std::move(open);
    return Faces[index].get();
  }

  // The first face of the sorted list that has a glyph for character, with that glyph loaded
  // into its slot, unscaled.
  TOpenFace *LoadGlyph(char32_t character) {
    for (int i = 0; i < Fonts->nfont; ++i) {
      FcCharSet *charset = nullptr;
      if (FcPatternGetCharSet(Fonts->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
          !FcCharSetHasChar(charset, character))
        continue;
      TOpenFace *face = OpenFace(i);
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

  impl->Request.reset(FcPatternCreate());
  if (!impl->Request)
    return nullptr;
  FcPattern *request = impl->Request.get();
  const std::string family = Cp1251ToUtf8(faceName);
  FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
  FcPatternAddInteger(request, FC_WEIGHT, style.Contains(TFontStyle::fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(request, FC_SLANT, style.Contains(TFontStyle::fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(request, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(config, request, FcMatchPattern);
  FcDefaultSubstitute(request);

  FcResult result = FcResultNoMatch;
  // Trimmed: a face that covers nothing the faces before it do not is left out. The first
  // face with a given character is never one of those.
  impl->Fonts.reset(FcFontSort(config, request, FcTrue, nullptr, &result));
  if (!impl->Fonts || impl->Fonts->nfont == 0)
    return nullptr;
  impl->Faces.resize(impl->Fonts->nfont);
  impl->Unusable.assign(impl->Fonts->nfont, false);
  bool anyFace = false;
  for (int i = 0; i < impl->Fonts->nfont && !anyFace; ++i)
    anyFace = impl->OpenFace(i) != nullptr;
  if (!anyFace)
    return nullptr;
  return std::unique_ptr<TOutlineFont>(new TOutlineFont(std::move(impl)));
}

TGlyphOutline TOutlineFont::Glyph(unsigned char code, double deviation) {
  TGlyphOutline result;
  TOpenFace *face = m_Impl->LoadGlyph(Cp1251ToUnicode(code));
  if (!face)
    return result;
  FT_GlyphSlot slot = face->Face->glyph;
  FT_Outline &outline = slot->outline;
  const double unitsPerEm = face->Face->units_per_EM;
  double advance = static_cast<double>(slot->metrics.horiAdvance);

  const FT_Matrix scale{OutlineScale << 16, 0, 0, OutlineScale << 16};
  FT_Outline_Transform(&outline, &scale);
  if (face->Embolden) {
    // The strength FreeType's own synthetic bold uses: a 24th of the em, half to each side.
    const FT_Pos strength = static_cast<FT_Pos>(std::lround(unitsPerEm * OutlineScale / 24));
    FT_Outline_EmboldenXY(&outline, strength, strength);
    advance += static_cast<double>(strength) / OutlineScale;
  }
  if (face->Transform)
    FT_Outline_Transform(&outline, &face->Matrix);

  const double designUnit = 1.0 / unitsPerEm;
  TGlyphContourBuilder builder(deviation > designUnit ? deviation : designUnit);
  TDecomposition decomposition{&builder, designUnit / OutlineScale, nullptr};
  const FT_Outline_Funcs funcs{&MoveTo, &LineTo, &ConicTo, &CubicTo, 0, 0};
  const FT_Error error = FT_Outline_Decompose(&outline, &funcs, &decomposition);
  if (decomposition.Failure)
    std::rethrow_exception(decomposition.Failure);
  if (error != 0)
    return result;

  result.Contours = builder.Finish();
  // TrueType draws outer contours clockwise; turn them so the filled side is on the left.
  if (FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_TRUETYPE)
    for (TGlyphContour &contour : result.Contours)
      std::reverse(contour.begin(), contour.end());
  result.FillRule =
      (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) ? TGlyphFillRule::gfrEvenOdd : TGlyphFillRule::gfrNonZero;
  result.Advance = advance * designUnit;
  return result;
}

std::optional<TGlyphFace> TOutlineFont::Face(unsigned char code) {
  if (TOpenFace *face = m_Impl->LoadGlyph(Cp1251ToUnicode(code)))
    return face->Info;
  return std::nullopt;
}

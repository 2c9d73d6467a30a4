/*
 * Turns UTF-8 text into positioned glyphs for drawing. Layout cleans control characters, splits
 * the text into paragraphs at line breaks and resolves each paragraph's bidirectional levels with
 * FriBidi. It wraps lines at the line-break library's break opportunities, splits each line into
 * items of one level, script and face, and shapes each item with HarfBuzz. It then puts the items
 * in visual order and centres the lines on x = 0. Faces are opened once and kept by file and
 * synthetic settings, and fallback chains are kept per request and script, so later layouts reuse
 * them. One HarfBuzz buffer serves every shaping call.
 */
#include "fonts/text_shaper.h"

#include "fonts/font_backend.h"
#include "fonts/utf8_text.h"

#include <fribidi.h>
#include <hb.h>
#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

// Deleters that let unique_ptr release FreeType and HarfBuzz objects with their own destroy calls.
struct TLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct TFtFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct THbFontDeleter {
  void operator()(hb_font_t *font) const { hb_font_destroy(font); }
};
struct THbBufferDeleter {
  void operator()(hb_buffer_t *buffer) const { hb_buffer_destroy(buffer); }
};

// One opened face: FreeType for its outlines, HarfBuzz (its own OpenType functions, one unit
// per design unit, as hb-shape uses it) for shaping.
struct TOpenFace {
  // Match, units per em and line height, the last two in design units.
  TFaceInfo Info;
  std::unique_ptr<FT_FaceRec_, TFtFaceDeleter> Outlines;
  std::unique_ptr<hb_font_t, THbFontDeleter> Font;
  // 16.16 fixed-point copy of the match's matrix; read only when Transform is set.
  FT_Matrix Matrix{};
  bool Transform = false;
};

// 16.16 fixed point, rounded to nearest: 0.2 gives lround(13107.2) = 13107.
FT_Fixed ToFixed(double value) { return static_cast<FT_Fixed>(std::lround(value * 65536.0)); }

// Characters that end a paragraph; CR and CRLF have already become LF by the time this is asked.
bool IsBreak(char32_t c) { return c == U'\n' || c == U'\u2028' || c == U'\u2029'; }

// Format characters that no face needs to have: they steer shaping and draw nothing.
bool IsIgnorable(char32_t c) {
  // These pass the every-character-present test of an item and are never reported as missing.
  return c == 0x200C || c == 0x200D || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0x00AD ||
         (c >= 0xE0100 && c <= 0xE01EF);
}

// Used to keep a combining mark on the face of the character it follows, so the two shape
// together.
bool IsMark(char32_t c) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
  case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
  case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
  case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
  default: return false;
  }
}

// Scripts whose letters join: spacing between them would tear the words apart.
bool IsJoiningScript(hb_script_t script) {
  return script == HB_SCRIPT_ARABIC || script == HB_SCRIPT_SYRIAC || script == HB_SCRIPT_MONGOLIAN ||
         script == HB_SCRIPT_NKO || script == HB_SCRIPT_MANDAIC;
}

// Encodes each code point as UTF-8 for a run's Text: U+0416 is below 0x800, so it gives 0xC0|0x10
// = D0, then 0x80|0x16 = 96.
std::string Utf8(const char32_t *text, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    const char32_t c = text[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// At least four hex digits: 0xE9 gives "U+00E9", 0x1F600 gives "U+1F600".
std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// A piece of a line: one level, one script, one face; characters [Start, End) of the line.
struct TItem {
  // Start and End index the line that itemize was given; Face indexes TImpl::Faces.
  std::size_t Start, End;
  FriBidiLevel Level;
  hb_script_t Script;
  int Face;
};

} // namespace

struct TTextShaper::TImpl {
  std::unique_ptr<FT_LibraryRec_, TLibraryDeleter> Library;
  std::vector<std::unique_ptr<TOpenFace>> Faces;
  // Key: file, face index, synthetic bold, whether a matrix applies and its xy term. A value of -1
  // records a face that failed to open, so a broken file is tried only once.
  std::map<std::tuple<std::string, int, bool, bool, double>, int> FaceByFile;
  // The faces tried for a request and a script, in order.
  std::map<std::tuple<std::string, int, int, hb_script_t>, std::vector<int>> Chains;
  std::unique_ptr<hb_buffer_t, THbBufferDeleter> Buffer{hb_buffer_create()};

  // Opens the match's file twice, with FreeType for outlines and HarfBuzz for shaping; both must
  // succeed before the face gets an index.
  int OpenFace(const TFaceMatch &match) {
    const auto key = std::make_tuple(match.File, match.Index, match.SyntheticBold, match.Transform(), match.Matrix[1]);
    if (auto found = FaceByFile.find(key); found != FaceByFile.end())
      return found->second;
    // The failure mark is stored before any attempt, so each early return below leaves it in
    // place.
    FaceByFile[key] = -1;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(Library.get(), match.File.c_str(), match.Index, &ftFace) != 0)
      return -1;
    auto face = std::make_unique<TOpenFace>();
    face->Outlines.reset(ftFace);
    if (!FT_IS_SCALABLE(ftFace) || ftFace->units_per_EM == 0)
      return -1;
    hb_blob_t *blob = hb_blob_create_from_file_or_fail(match.File.c_str());
    if (!blob)
      return -1;
    hb_face_t *hbFace = hb_face_create(blob, static_cast<unsigned>(match.Index));
    hb_blob_destroy(blob);
    face->Font.reset(hb_font_create(hbFace));
    hb_face_destroy(hbFace);
    const int upem = static_cast<int>(ftFace->units_per_EM);
    // A scale equal to units per em makes HarfBuzz report advances and offsets in design units.
    hb_font_set_scale(face->Font.get(), upem, upem);
    hb_font_extents_t extents{};
    hb_font_get_h_extents(face->Font.get(), &extents);
    face->Info.Match = match;
    face->Info.UnitsPerEm = upem;
    // Design units, e.g. ascender 1900, descender -500, gap 0 gives 2400; a face reporting nothing
    // usable gets 1.2 em, 1200 for a 1000-unit em.
    face->Info.LineHeight = extents.ascender - extents.descender + extents.line_gap;
    if (face->Info.LineHeight <= 0)
      face->Info.LineHeight = 1.2 * upem;
    if (match.Transform()) {
      face->Transform = true;
      face->Matrix = {ToFixed(match.Matrix[0]), ToFixed(match.Matrix[1]), ToFixed(match.Matrix[2]),
                      ToFixed(match.Matrix[3])};
    }
    Faces.push_back(std::move(face));
    const int index = static_cast<int>(Faces.size() - 1);
    FaceByFile[key] = index;
    return index;
  }

  // Faces tried for a request and script: the asked family, then the script's fallback families,
  // then LastResortFamily. A face that fails or is already in the chain is skipped. Only when none
  // of those opens is MatchFace asked with false, and its face alone forms the chain. The
  // reference returned stays valid because std::map never moves its nodes on insertion.
  const std::vector<int> &Chain(const TTextFaceRequest &request, hb_script_t script) {
    const auto key = std::make_tuple(request.Family, request.Weight, static_cast<int>(request.Slant), script);
    if (auto found = Chains.find(key); found != Chains.end())
      return found->second;
    std::vector<int> chain;
    auto add = [&](const std::string &family) {
      TTextFaceRequest asked = request;
      asked.Family = family;
      if (std::optional<TFaceMatch> match = MatchFace(asked, true)) {
        const int face = OpenFace(*match);
        if (face >= 0 && std::find(chain.begin(), chain.end(), face) == chain.end())
          chain.push_back(face);
      }
    };
    add(request.Family);
    for (const char *family : ScriptFallbackFamilies(static_cast<std::uint32_t>(script)))
      add(family);
    add(LastResortFamily);
    if (chain.empty())
      if (std::optional<TFaceMatch> match = MatchFace(request, false))
        if (const int face = OpenFace(*match); face >= 0)
          chain.push_back(face);
    return Chains.emplace(key, std::move(chain)).first->second;
  }

  // Asks the face's character map through HarfBuzz; true only when the character maps to a glyph.
  bool Has(int face, char32_t c) {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(Faces[static_cast<std::size_t>(face)]->Font.get(), c, &glyph) != 0;
  }
};

// Throws when FreeType cannot start; init_linebreak readies the line-break library's tables before
// set_linebreaks_utf32 is called.
TTextShaper::TTextShaper() : m_Impl(std::make_unique<TImpl>()) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0)
    throw std::runtime_error("FreeType cannot start");
  m_Impl->Library.reset(library);
  init_linebreak();
}

TTextShaper::~TTextShaper() = default;

// at() throws std::out_of_range for an index no face has.
const TFaceInfo &TTextShaper::Face(int face) const { return m_Impl->Faces.at(static_cast<std::size_t>(face))->Info; }

// Loads the glyph unscaled, in design units, and hands it to SlotOutline with the face's synthetic
// bold and matrix. A failed load or a glyph that is not an outline gives an empty outline.
TGlyphOutline TTextShaper::GlyphOutline(int faceIndex, std::uint32_t glyph, double deviation) {
  TOpenFace &face = *m_Impl->Faces.at(static_cast<std::size_t>(faceIndex));
  FT_Face ftFace = face.Outlines.get();
  if (FT_Load_Glyph(ftFace, glyph, FT_LOAD_NO_SCALE) != 0 || ftFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return {};
  return SlotOutline(ftFace, face.Info.Match.SyntheticBold, face.Transform ? &face.Matrix : nullptr, deviation);
}

// Units: one layout unit is the primary face's line height, and glyph positions are in those
// units. Run arrays keep each face's design units.
TTextLayout TTextShaper::Layout(std::string_view utf8, const TTextLayoutOptions &options) {
  TImpl &impl = *m_Impl;
  TTextLayout layout;
  TUtf8Decoded decoded = DecodeUtf8(utf8);
  if (decoded.FirstError != std::string_view::npos)
    layout.Warnings.push_back("the text is not valid UTF-8 (from byte " + std::to_string(decoded.FirstError) +
                              "); drawn with U+FFFD in its place");
  std::u32string text;
  text.reserve(decoded.Text.size());
  for (std::size_t i = 0; i < decoded.Text.size(); ++i) {
    char32_t c = decoded.Text[i];
    // "a\r\nb\rc" becomes "a\nb\nc": the CR of a CRLF is dropped, and a lone CR becomes LF.
    if (c == U'\r') {
      if (i + 1 < decoded.Text.size() && decoded.Text[i + 1] == U'\n')
        continue;
      c = U'\n';
    }
    if (c == U'\t')
      c = U' ';
    // Other control characters are not text to draw.
    if (!IsBreak(c) && (c < 0x20 || (c >= 0x7F && c < 0xA0)))
      continue;
    text.push_back(c);
  }
  // The budget counts characters kept after cleaning, not input bytes.
  if (text.size() > options.MaxCharacters) {
    layout.Warnings.push_back("a text of " + std::to_string(text.size()) + " characters is past the text budget of " +
                              std::to_string(options.MaxCharacters) + "; the rest is not drawn");
    text.resize(options.MaxCharacters);
  }

  const std::vector<int> &primaryChain = impl.Chain(options.Face, HB_SCRIPT_COMMON);
  if (primaryChain.empty()) {
    layout.Warnings.push_back("no scalable face is installed; nothing is drawn");
    return layout;
  }
  const TFaceInfo &primary = impl.Faces[static_cast<std::size_t>(primaryChain.front())]->Info;
  const bool familyInstalled = MatchFace(options.Face, true).has_value();
  // With units per em 2048 and line height 2400, EmSize is about 0.853. unitScale then makes one
  // primary line height one layout unit, and every face draws the same em size.
  layout.EmSize = primary.UnitsPerEm / primary.LineHeight;
  const double letterSpacing = options.LetterSpacing;

  std::set<char32_t> missing;
  std::set<int> facesUsed;
  std::vector<double> lineWidths;
  std::vector<bool> lineRightToLeft;
  hb_unicode_funcs_t *unicode = hb_unicode_funcs_get_default();

  // Splits characters [start, end) of a line into items, resolving Common and Inherited scripts
  // to their neighbours' and choosing each item's face.
  auto itemize = [&](const char32_t *line, std::size_t length, const std::vector<FriBidiLevel> &levels) {
    std::vector<hb_script_t> scripts(length, HB_SCRIPT_COMMON);
    hb_script_t last = HB_SCRIPT_INVALID;
    for (std::size_t i = 0; i < length; ++i) {
      hb_script_t script = hb_unicode_script(unicode, line[i]);
      if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN)
        script = last;
      scripts[i] = script;
      if (script != HB_SCRIPT_INVALID)
        last = script;
    }
    // Leading neutral characters take the first real script after them.
    hb_script_t next = HB_SCRIPT_COMMON;
    for (std::size_t i = length; i-- > 0;) {
      if (scripts[i] == HB_SCRIPT_INVALID)
        scripts[i] = next;
      else
        next = scripts[i];
    }
    std::vector<TItem> items;
    std::size_t start = 0;
    // An item grows while both level and script stay the same as its first character's.
    while (start < length) {
      std::size_t end = start + 1;
      while (end < length && levels[end] == levels[start] && scripts[end] == scripts[start])
        ++end;
      const std::vector<int> &chain = impl.Chain(options.Face, scripts[start]);
      // The first face that has every character of the piece.
      int whole = -1;
      for (int face : chain) {
        bool all = true;
        for (std::size_t i = start; i < end && all; ++i)
          all = IsIgnorable(line[i]) || impl.Has(face, line[i]);
        if (all) {
          whole = face;
          break;
        }
      }
      if (whole >= 0) {
        items.push_back({start, end, levels[start], scripts[start], whole});
      } else {
        // Character by character; marks and format characters stay with what they follow.
        int previous = -1;
        for (std::size_t i = start; i < end; ++i) {
          int face = -1;
          if (previous >= 0 && (IsMark(line[i]) || IsIgnorable(line[i])))
            face = previous;
          for (std::size_t k = 0; face < 0 && k < chain.size(); ++k)
            if (impl.Has(chain[k], line[i]))
              face = chain[k];
          if (face < 0)
            face = previous >= 0 ? previous : chain.front();
          if (face == previous && !items.empty())
            items.back().End = i + 1;
          else
            items.push_back({i, i + 1, levels[start], scripts[start], face});
          previous = face;
        }
      }
      start = end;
    }
    return items;
  };

  hb_buffer_t *buffer = impl.Buffer.get();
  // The whole line goes in as context with only the item's range shaped, so contextual forms see
  // their neighbours and clusters are line indexes. Odd levels shape right to left.
  auto shape = [&](const char32_t *line, std::size_t length, const TItem &item) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t *>(line), static_cast<int>(length),
                        static_cast<unsigned>(item.Start), static_cast<int>(item.End - item.Start));
    hb_buffer_set_direction(buffer, (item.Level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, item.Script);
    hb_buffer_set_language(buffer, hb_language_from_string("und", -1));
    hb_shape(impl.Faces[static_cast<std::size_t>(item.Face)]->Font.get(), buffer, nullptr, 0);
  };
  // Layout units per design unit of a face.
  auto unitScale = [&](int face) {
    // Layout units per design unit; for the primary face this is 1 / LineHeight.
    return layout.EmSize / impl.Faces[static_cast<std::size_t>(face)]->Info.UnitsPerEm;
  };
  // Joining scripts get no letter spacing, since it would break their connections.
  auto spacingFor = [&](const TItem &item) { return IsJoiningScript(item.Script) ? 0.0 : letterSpacing; };
  auto emboldenAdvance = [&](int face) {
    const TOpenFace &open = *impl.Faces[static_cast<std::size_t>(face)];
    // Synthetic bold widens glyphs by the emboldening strength rounded to design units; other
    // faces add 0.
    return open.Info.Match.SyntheticBold ? static_cast<std::int32_t>(std::lround(EmboldenStrength(open.Outlines.get())))
                                         : 0;
  };

  std::size_t paragraphStart = 0;
  std::size_t lineIndex = 0;
  // Using <= gives text that ends with a break a last empty line, and gives empty text one empty
  // line; +1 below steps over the break character.
  while (paragraphStart <= text.size()) {
    std::size_t paragraphEnd = paragraphStart;
    while (paragraphEnd < text.size() && !IsBreak(text[paragraphEnd]))
      ++paragraphEnd;
    const char32_t *paragraph = text.data() + paragraphStart;
    const std::size_t length = paragraphEnd - paragraphStart;
    const auto *fribidiText = reinterpret_cast<const FriBidiChar *>(paragraph);

    std::vector<FriBidiCharType> types(length);
    std::vector<FriBidiBracketType> brackets(length);
    std::vector<FriBidiLevel> levels(length);
    // ON lets FriBidi take the direction from the first strong character and write it back. An
    // empty paragraph keeps ON and counts as left to right. If level resolution fails, every level
    // is 0.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (length > 0) {
      fribidi_get_bidi_types(fribidiText, static_cast<FriBidiStrIndex>(length), types.data());
      fribidi_get_bracket_types(fribidiText, static_cast<FriBidiStrIndex>(length), types.data(), brackets.data());
      if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), static_cast<FriBidiStrIndex>(length),
                                               &direction, levels.data()))
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
    }
    const bool rightToLeft = direction == FRIBIDI_PAR_RTL;
    const FriBidiLevel paragraphLevel = rightToLeft ? 1 : 0;

    // Lines: [start, end) of the paragraph.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    if (options.WrapWidth > 0 && length > 0) {
      // Each character's share of the width, from shaping the paragraph as one line.
      std::vector<double> widths(length, 0);
      for (const TItem &item : itemize(paragraph, length, levels)) {
        shape(paragraph, length, item);
        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t *position = hb_buffer_get_glyph_positions(buffer, &count);
        const double scale = unitScale(item.Face);
        std::set<unsigned> clusters;
        for (unsigned g = 0; g < count; ++g) {
          widths[info[g].cluster] += (position[g].x_advance + emboldenAdvance(item.Face)) * scale;
          clusters.insert(info[g].cluster);
        }
        for (unsigned cluster : clusters)
          widths[cluster] += spacingFor(item);
      }
      std::vector<char> breaks(length);
      set_linebreaks_utf32(reinterpret_cast<const utf32_t *>(paragraph), length, nullptr, breaks.data());
      std::size_t start = 0;
      double width = 0;
      std::size_t lastBreak = 0; // one past the character a break may follow; 0: none yet
      // Greedy wrapping. With WrapWidth 5, widths of 1 and "abc def", the break after the space
      // sets lastBreak 4. At 'e' (i 5) the width reaches 6, so line [0, 4) is cut and the width
      // restarts at 2 for "de". A word wider than the line stays whole, since no break lies after
      // start.
      for (std::size_t i = 0; i < length; ++i) {
        width += widths[i];
        // Spaces at a line's end hang past the width.
        if (width > options.WrapWidth && types[i] != FRIBIDI_TYPE_WS && lastBreak > start) {
          lines.emplace_back(start, lastBreak);
          start = lastBreak;
          width = 0;
          for (std::size_t k = start; k <= i; ++k)
            width += widths[k];
        }
        if (breaks[i] == LINEBREAK_ALLOWBREAK)
          lastBreak = i + 1;
      }
      lines.emplace_back(start, length);
    } else {
      lines.emplace_back(0, length);
    }

    for (const auto &[lineStart, lineEnd] : lines) {
      const char32_t *line = paragraph + lineStart;
      const std::size_t lineLength = lineEnd - lineStart;
      std::vector<FriBidiLevel> lineLevels(levels.begin() + static_cast<std::ptrdiff_t>(lineStart),
                                           levels.begin() + static_cast<std::ptrdiff_t>(lineEnd));
      // Whitespace at the end of a line takes the paragraph's level.
      for (std::size_t i = lineLength; i-- > 0;) {
        const FriBidiCharType type = types[lineStart + i];
        if (type != FRIBIDI_TYPE_WS && !FRIBIDI_IS_EXPLICIT_OR_BN(type) && !FRIBIDI_IS_ISOLATE(type))
          break;
        lineLevels[i] = paragraphLevel;
      }
      std::vector<TItem> items = itemize(line, lineLength, lineLevels);
      // Visual order: from the highest level down to the lowest odd one, every sequence of items
      // at that level or above is reversed.
      if (!items.empty()) {
        // Levels are never negative.
        int highest = 0, lowestOdd = FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL + 1;
        for (const TItem &item : items) {
          const int itemLevel = static_cast<unsigned char>(item.Level);
          highest = std::max(highest, itemLevel);
          if (itemLevel & 1)
            lowestOdd = std::min(lowestOdd, itemLevel);
        }
        for (int level = highest; level >= lowestOdd && level > 0; --level) {
          for (std::size_t i = 0; i < items.size();) {
            if (items[i].Level < level) {
              ++i;
              continue;
            }
            std::size_t j = i;
            while (j < items.size() && items[j].Level >= level)
              ++j;
            std::reverse(items.begin() + static_cast<std::ptrdiff_t>(i),
                         items.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
          }
        }
      }
      const std::size_t lineFirstGlyph = layout.Glyphs.size();
      double pen = 0;
      const double baseline = -static_cast<double>(lineIndex) * options.LineSpacing;
      for (const TItem &item : items) {
        shape(line, lineLength, item);
        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t *position = hb_buffer_get_glyph_positions(buffer, &count);
        const double scale = unitScale(item.Face);
        const double spacing = spacingFor(item);
        const std::int32_t bold = emboldenAdvance(item.Face);
        facesUsed.insert(item.Face);
        TShapedRun run;
        run.Face = item.Face;
        run.RightToLeft = (item.Level & 1) != 0;
        run.Script = static_cast<std::uint32_t>(item.Script);
        run.Text = Utf8(line + item.Start, item.End - item.Start);
        run.Line = lineIndex;
        run.FirstGlyph = layout.Glyphs.size();
        run.GlyphCount = count;
        for (unsigned g = 0; g < count; ++g) {
          // Glyph 0 after shaping is .notdef; spaces and ignorable characters are not reported
          // even then.
          if (info[g].codepoint == 0) {
            const char32_t c = line[info[g].cluster];
            if (!IsIgnorable(c) && c != U' ')
              missing.insert(c);
          }
          // The last field is the character's index in the whole cleaned text, not in the line.
          layout.Glyphs.push_back({item.Face, info[g].codepoint, pen + position[g].x_offset * scale,
                                   baseline + position[g].y_offset * scale,
                                   paragraphStart + lineStart + info[g].cluster});
          // Bold is added only to glyphs that advance, so zero-width marks stay zero width.
          const std::int32_t advance = position[g].x_advance + (position[g].x_advance != 0 ? bold : 0);
          run.XAdvance.push_back(advance);
          run.XOffset.push_back(position[g].x_offset);
          run.YOffset.push_back(position[g].y_offset);
          pen += advance * scale;
          // Letter spacing comes once after each cluster's last glyph, never between the glyphs of
          // a ligature or a mark.
          if (g + 1 == count || info[g + 1].cluster != info[g].cluster)
            pen += spacing;
        }
        layout.Runs.push_back(std::move(run));
      }
      lineWidths.push_back(pen);
      lineRightToLeft.push_back(rightToLeft);
      (void)lineFirstGlyph;
      ++lineIndex;
    }
    paragraphStart = paragraphEnd + 1;
  }
  layout.LineCount = lineIndex;

  // Alignment: every line within the span of the widest (or the wrap width), centred on x = 0.
  double width = options.WrapWidth > 0 ? options.WrapWidth : 0;
  for (double w : lineWidths)
    width = std::max(width, w);
  layout.Width = width;
  std::vector<double> shifts(lineWidths.size());
  for (std::size_t l = 0; l < lineWidths.size(); ++l) {
    const double slack = width - lineWidths[l];
    const bool fromRight = lineRightToLeft[l];
    double shift = 0;
    switch (options.Alignment) {
    case TTextAlignment::taStart: shift = fromRight ? slack : 0; break;
    case TTextAlignment::taEnd: shift = fromRight ? 0 : slack; break;
    case TTextAlignment::taCenter: shift = slack / 2; break;
    }
    shifts[l] = shift - width / 2;
  }
  // Runs record their line, so each glyph moves by its own line's shift.
  for (const TShapedRun &run : layout.Runs)
    for (std::size_t g = run.FirstGlyph; g < run.FirstGlyph + run.GlyphCount; ++g)
      layout.Glyphs[g].X += shifts[run.Line];

  // Names the faces actually used, in face index order, or the primary face when no run was
  // shaped.
  if (!familyInstalled) {
    std::string used;
    for (int face : facesUsed)
      used += (used.empty() ? "" : ", ") + impl.Faces[static_cast<std::size_t>(face)]->Info.Match.Family;
    if (used.empty())
      used = primary.Match.Family;
    layout.Warnings.push_back("the family \"" + options.Face.Family + "\" is not installed; drawn with " + used);
  }
  if (!missing.empty()) {
    std::string list;
    std::size_t shown = 0;
    for (char32_t c : missing) {
      // At most eight code points are named; with ten missing the list ends " and 2 more".
      if (shown++ == 8) {
        list += " and " + std::to_string(missing.size() - 8) + " more";
        break;
      }
      list += (list.empty() ? "" : " ") + CodePoint(c);
    }
    layout.Warnings.push_back("no installed face has " + list + "; drawn as the face's .notdef box");
  }
  return layout;
}

// Built on the first call; a throw from the constructor leaves the next call to try again. The
// shared buffer means calls to Layout must not overlap.
TTextShaper &SharedTextShaper() {
  static TTextShaper shaper;
  return shaper;
}

// The process-wide list of glyph display lists shared by the texts that ask for the same font.
//
// An entry owns a block of GlyphListBlockSize display lists, one per byte code, built once
// for its key (face name without regard to ASCII case, style, extrusion, deviation, code
// range) and shared through a reference count: each text holds one reference while it draws
// with the entry. SharedFontManager owns the entries and deletes their lists when it goes
// (DiscardFontManager, at program end). Every operation needs a current rendering context.
//
// The outlines come from a TGlyphListService; the default one uses the platform's outline
// fonts (FreeType through fontconfig) and compiles the lists with GenerateGlyphLists.
#pragma once

#include "fonts/font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int GlyphListBlockSize = 256;

struct TFontEntry {
  std::string FontName;
  TFontStyles Styles;
  float Extrusion = 0;
  std::int32_t ListBase = 0;
  std::int32_t RefCount = 0;
  float AllowedDeviation = 0;
  std::int32_t FirstChar = 0;
  std::int32_t LastChar = 0;
};

// Fills count display lists from listBase with the glyphs of codes first .. first + count - 1.
class TGlyphListService {
public:
  virtual ~TGlyphListService() = default;
  virtual bool GenerateLists(const std::string &fontName, TFontStyles styles, int first, int count, unsigned listBase,
                             float deviation, float extrusion) = 0;
};

class TFontManager {
public:
  TFontManager();
  // Deletes every entry's lists (a context must be current when any exist).
  ~TFontManager();
  TFontManager(const TFontManager &) = delete;
  TFontManager &operator=(const TFontManager &) = delete;

  // The entry's list base for the key, made when no entry has it; one reference more.
  // Raises Exception "FontManager: no more display lists available" or "FontManager: font
  // creation failed"; the manager is then unchanged.
  std::int32_t AcquireGlyphLists(const std::string &fontName, TFontStyles styles, float extrusion,
                                 float allowedDeviation, std::int32_t firstChar, std::int32_t lastChar);
  // One reference less for the entry with that base; at 0 its lists are deleted and it goes.
  // A base no entry has (0 included) is ignored.
  void ReleaseGlyphLists(std::int32_t listBase);

  int Count() const { return static_cast<int>(m_Entries.size()); }
  const TFontEntry &Entry(int index) const { return *m_Entries.at(static_cast<std::size_t>(index)); }

private:
  TFontEntry *FindByKey(const std::string &fontName, TFontStyles styles, float extrusion, float allowedDeviation,
                        std::int32_t firstChar, std::int32_t lastChar);

  std::vector<std::unique_ptr<TFontEntry>> m_Entries;
};

// The process-wide manager, made on first use.
TFontManager &SharedFontManager();
// Destroys the manager, if any; the next SharedFontManager makes an empty one.
void DiscardFontManager();

// The service the manager uses; the default until SetGlyphListService replaces it. Passing
// nullptr puts the default back.
TGlyphListService &GlyphListService();
void SetGlyphListService(std::unique_ptr<TGlyphListService> service);

/*
 * Keeps shared blocks of glyph display lists, keyed by font and code range and counted by
 * reference. New blocks are filled by the replaceable glyph-list service. The manager and the
 * service each live in a function-local static slot.
 */
#include "objects/font_manager.h"

#include "fonts/outline_font.h"
#include "objects/glyph_lists.h"
#include "opengl/entry_points.h"
#include "opengl/rendering_context.h"
#include "platform/exception.h"

#include <algorithm>

namespace {

bool SameNameIgnoringAsciiCase(const std::string &a, const std::string &b) {
  // Only A to Z are folded to lower case; every other byte must match exactly, so "Sans" matches
  // "SANS", but names differing only in non-ASCII letters do not.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

class TOutlineGlyphListService final : public TGlyphListService {
public:
  bool GenerateLists(const std::string &fontName, TFontStyles styles, int first, int count, unsigned listBase,
                     float deviation, float extrusion) override {
    // The font object exists only while its lists are compiled; a font that cannot be made yields
    // false.
    const std::unique_ptr<TOutlineFont> font = TOutlineFont::Create(fontName, styles);
    return font && GenerateGlyphLists(*font, first, count, listBase, deviation, extrusion);
  }
};

std::unique_ptr<TGlyphListService> &ServiceSlot() {
  static std::unique_ptr<TGlyphListService> service = std::make_unique<TOutlineGlyphListService>();
  return service;
}

std::unique_ptr<TFontManager> &ManagerSlot() {
  static std::unique_ptr<TFontManager> manager;
  return manager;
}

// Lists are deleted in a current context; without one they went with their contexts.
void DeleteBlock(const TFontEntry &entry) {
  if (entry.ListBase != 0 && ActiveDC() != HDC{})
    GL.glDeleteLists(static_cast<GLuint>(entry.ListBase), GlyphListBlockSize);
}

} // namespace

TFontManager::TFontManager() = default;

TFontManager::~TFontManager() {
  for (const auto &entry : m_Entries)
    DeleteBlock(*entry);
}

TFontEntry *TFontManager::FindByKey(const std::string &fontName, TFontStyles styles, float extrusion,
                                    float allowedDeviation, std::int32_t firstChar, std::int32_t lastChar) {
  // Extrusion and deviation are compared exactly as floats, so 0.1 and 0.1000001 make separate
  // entries.
  for (const auto &entry : m_Entries)
    if (SameNameIgnoringAsciiCase(entry->FontName, fontName) && entry->Styles == styles &&
        entry->Extrusion == extrusion && entry->AllowedDeviation == allowedDeviation && entry->FirstChar == firstChar &&
        entry->LastChar == lastChar)
      return entry.get();
  return nullptr;
}

std::int32_t TFontManager::AcquireGlyphLists(const std::string &fontName, TFontStyles styles, float extrusion,
                                             float allowedDeviation, std::int32_t firstChar, std::int32_t lastChar) {
  if (TFontEntry *entry = FindByKey(fontName, styles, extrusion, allowedDeviation, firstChar, lastChar)) {
    ++entry->RefCount;
    return entry->ListBase;
  }
  // A new entry starts with one reference, the caller's, and a list base of 0 until lists are
  // reserved.
  auto entry = std::make_unique<TFontEntry>(
      TFontEntry{fontName, styles, extrusion, 0, 1, allowedDeviation, firstChar, lastChar});
  try {
    // A whole block of GlyphListBlockSize lists is reserved whatever the range. The service fills
    // lastChar - firstChar + 1 of them: 95 for codes 32 to 126.
    entry->ListBase = static_cast<std::int32_t>(GL.glGenLists(GlyphListBlockSize));
    if (entry->ListBase == 0)
      throw Exception("FontManager: no more display lists available");
    if (!GlyphListService().GenerateLists(fontName, styles, firstChar, lastChar - firstChar + 1,
                                          static_cast<unsigned>(entry->ListBase), allowedDeviation, extrusion))
      throw Exception("FontManager: font creation failed");
  } catch (...) {
    // With a base of 0 this deletes nothing. The entry is freed without being added, so the
    // manager is left as it was.
    DeleteBlock(*entry);
    throw;
  }
  m_Entries.push_back(std::move(entry));
  return m_Entries.back()->ListBase;
}

void TFontManager::ReleaseGlyphLists(std::int32_t listBase) {
  auto it =
      std::find_if(m_Entries.begin(), m_Entries.end(), [&](const auto &entry) { return entry->ListBase == listBase; });
  // No entry holds base 0, because a failed reservation throws, so 0 returns here as well.
  if (it == m_Entries.end() || listBase == 0)
    return;
  if (--(*it)->RefCount > 0)
    return;
  // Without a current context the lists are not deleted, but the entry is still dropped.
  DeleteBlock(**it);
  m_Entries.erase(it);
}

TFontManager &SharedFontManager() {
  std::unique_ptr<TFontManager> &manager = ManagerSlot();
  if (!manager)
    manager = std::make_unique<TFontManager>();
  return *manager;
}

void DiscardFontManager() { ManagerSlot().reset(); }

TGlyphListService &GlyphListService() { return *ServiceSlot(); }

void SetGlyphListService(std::unique_ptr<TGlyphListService> service) {
  // Replacing the service affects only blocks built afterwards; existing entries keep their lists.
  ServiceSlot() = service ? std::move(service) : std::make_unique<TOutlineGlyphListService>();
}

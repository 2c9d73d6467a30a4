// Building a font's 256 glyph lists, as the font manager does when a text first asks for a
// new font: font look-up, outlines, GLU fill, walls and list compilation on Mesa (llvmpipe,
// off-screen). Alongside, the same geometry built without compiling lists, to show where the
// time goes, and the triangles per glyph that every frame then draws.
#include "offscreen_context.h"

#include "objects/glyph_lists.h"
#include "opengl/binding.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct TFontCase {
  const char *Name;
  TFontStyles Style;
};
const TFontCase Fonts[] = {
    {"Arial", {TFontStyle::fsBold}},
    {"Comic Sans MS", {TFontStyle::fsBold, TFontStyle::fsItalic}},
};

constexpr float Extrusion = 0.2f;

void BM_GenerateGlyphLists(benchmark::State &state) {
  EnsureBenchContext();
  const TFontCase &font = Fonts[state.range(0)];
  const float deviation = static_cast<float>(state.range(1)) / 1000;
  char label[64];
  std::snprintf(label, sizeof label, "%s, deviation %g", font.Name, deviation);
  state.SetLabel(label);
  const GLuint base = GL.glGenLists(256);
  for (auto _ : state) {
    auto outlines = TOutlineFont::Create(font.Name, font.Style);
    if (!outlines || !GenerateGlyphLists(*outlines, 0, 256, base, deviation, Extrusion))
      state.SkipWithError("glyph lists failed");
    GL.glFinish();
  }
  GL.glDeleteLists(base, 256);

  auto outlines = TOutlineFont::Create(font.Name, font.Style);
  TGlyphTessellator tessellator;
  int triangles = 0, glyphs = 0;
  for (int code = 0; code < 256; ++code) {
    const std::optional<TGlyphSolid> solid =
        BuildGlyphSolid(*outlines, tessellator, static_cast<unsigned char>(code), deviation, Extrusion);
    if (solid && !solid->Face.empty()) {
      triangles += solid->TriangleCount();
      ++glyphs;
    }
  }
  state.counters["glyphs"] = glyphs;
  state.counters["triangles/glyph"] = static_cast<double>(triangles) / glyphs;
}
BENCHMARK(BM_GenerateGlyphLists)
    ->ArgsProduct({{0, 1}, {0, 10}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Outlines, fill and walls of 256 glyphs without OpenGL lists (GLU only needs its library
// loaded, which the context makes sure of).
void BM_BuildGlyphSolids(benchmark::State &state) {
  EnsureBenchContext();
  const TFontCase &font = Fonts[state.range(0)];
  state.SetLabel(font.Name);
  auto outlines = TOutlineFont::Create(font.Name, font.Style);
  TGlyphTessellator tessellator;
  for (auto _ : state)
    for (int code = 0; code < 256; ++code)
      benchmark::DoNotOptimize(BuildGlyphSolid(*outlines, tessellator, static_cast<unsigned char>(code), 0, Extrusion));
}
BENCHMARK(BM_BuildGlyphSolids)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Finding the faces: fontconfig's sorted list and the first face opened.
void BM_CreateOutlineFont(benchmark::State &state) {
  const TFontCase &font = Fonts[state.range(0)];
  state.SetLabel(font.Name);
  for (auto _ : state)
    benchmark::DoNotOptimize(TOutlineFont::Create(font.Name, font.Style));
}
BENCHMARK(BM_CreateOutlineFont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

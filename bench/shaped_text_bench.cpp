// Building the glyphs of shaped text, as a text does the first time it is drawn: layout
// (shaping, bidi, faces), then one mesh per distinct glyph through the shared glyph cache,
// compiled into display lists on Mesa (llvmpipe, off-screen); with and without a bevel. The
// cases are 1,000 distinct CJK ideographs and a 2,000-character Latin paragraph.
#include "offscreen_context.h"

#include "objects/shaped_glyph_cache.h"
#include "opengl/binding.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Utf8(char32_t c) {
  std::string out;
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

std::string Ideographs() {
  std::string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + 1000; ++c)
    text += Utf8(c);
  return text;
}

std::string LatinParagraph() {
  const std::string sentence = "The quick brown fox jumps over the lazy dog; AVAWAy, fi and ffl. ";
  std::string text;
  while (text.size() + sentence.size() <= 2000)
    text += sentence;
  text.append(2000 - text.size(), 'x');
  return text;
}

// range(0): 0 the ideographs, 1 the paragraph; range(1): bevel segments, 0 for none.
void BM_BuildShapedTextGlyphs(benchmark::State &state) {
  EnsureBenchContext();
  const bool cjk = state.range(0) == 0;
  const int segments = static_cast<int>(state.range(1));
  const std::string text = cjk ? Ideographs() : LatinParagraph();
  state.SetLabel(std::string(cjk ? "1,000 CJK ideographs" : "2,000-character Latin paragraph") +
                 (segments > 0 ? ", bevel of " + std::to_string(segments) + " segments" : ", no bevel"));
  TTextLayoutOptions options;
  options.WrapWidth = cjk ? 0 : 40;
  int meshes = 0, triangles = 0;
  for (auto _ : state) {
    const TTextLayout layout = SharedTextShaper().Layout(text, options);
    TShapedGlyphCache cache;
    for (const TPlacedGlyph &glyph : layout.Glyphs)
      cache.Acquire(
          {glyph.Face, glyph.Glyph, 0.5f, 1.0f / 512, 0.1f, segments > 0 ? 0.02f : 0.0f, segments > 0 ? segments : 1});
    GL.glFinish();
    meshes = cache.Count();
  }
  state.counters["meshes"] = meshes;
  // Triangles per mesh, from the solids alone.
  const TTextLayout layout = SharedTextShaper().Layout(text, options);
  TGlyphTessellator tessellator;
  for (std::size_t i = 0; i < layout.Glyphs.size() && i < 200; ++i)
    if (auto solid = BuildShapedGlyphSolid(SharedTextShaper(), tessellator,
                                           {layout.Glyphs[i].Face, layout.Glyphs[i].Glyph, 0.5f, 1.0f / 512, 0.1f,
                                            segments > 0 ? 0.02f : 0.0f, segments > 0 ? segments : 1}))
      triangles += solid->TriangleCount();
  state.counters["triangles/glyph"] =
      static_cast<double>(triangles) / static_cast<double>(std::min<std::size_t>(layout.Glyphs.size(), 200));
}
BENCHMARK(BM_BuildShapedTextGlyphs)
    ->ArgsProduct({{0, 1}, {0, 1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Layout alone: shaping, bidi and faces, no geometry.
void BM_LayoutShapedText(benchmark::State &state) {
  const bool cjk = state.range(0) == 0;
  const std::string text = cjk ? Ideographs() : LatinParagraph();
  state.SetLabel(cjk ? "1,000 CJK ideographs" : "2,000-character Latin paragraph");
  TTextLayoutOptions options;
  options.WrapWidth = cjk ? 0 : 40;
  for (auto _ : state)
    benchmark::DoNotOptimize(SharedTextShaper().Layout(text, options));
}
BENCHMARK(BM_LayoutShapedText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Building the glyphs of shaped text, as a text does the first time it is drawn: layout
// (shaping, bidi, faces), then one mesh per distinct glyph through the shared glyph cache,
// compiled into display lists on Mesa (llvmpipe, off-screen); with and without a bevel. The
// cases are 1,000 distinct CJK ideographs and a 2,000-character Latin paragraph.
//
// The baseline, in the same program: the plain way with the libraries alone and no cache,
// FreeType's outline decomposed into chords, HarfBuzz shaping the same text on the same face
// file, and every glyph it returns tessellated by GLU into a display list of its own (front and
// back faces, walls), without a bevel.
//
// And one frame of a title of ten bevelled lines at 1920x1080, drawn off-screen on llvmpipe.
#include "offscreen_context.h"

#include "objects/shaped_glyph_cache.h"
#include "objects/shaped_text.h"
#include "opengl/binding.h"
#include "opengl/rendering_context.h"
#include "platform/device_context.h"
#include "platform/gl_context.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/scene_classes.h"
#include "scene/stage.h"
#include "scene/stage_viewer.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// Encodes a code point as three UTF-8 bytes, which is only the right form for U+0800 to U+FFFF;
// every ideograph used here lies in that range.
std::string Utf8(char32_t c) {
  std::string out;
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

// 1,000 consecutive code points from U+4E00, each three bytes long, so the text is 3,000 bytes
// with no character repeated.
std::string Ideographs() {
  std::string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + 1000; ++c)
    text += Utf8(c);
  return text;
}

std::string LatinParagraph() {
  // The sentence is 65 characters long, so 30 copies give 1,950 characters and the remaining 50
  // are filled with 'x'.
  const std::string sentence = "The quick brown fox jumps over the lazy dog; AVAWAy, fi and ffl. ";
  std::string text;
  while (text.size() + sentence.size() <= 2000)
    text += sentence;
  // Pads to exactly 2,000 bytes; the loop above never lets the text grow past 2,000.
  text.append(2000 - text.size(), 'x');
  return text;
}

// range(0): 0 the ideographs, 1 the paragraph; range(1): bevel segments, 0 for none.
void BM_BuildShapedTextGlyphs(benchmark::State &state) {
  // The GL context must be current before any list is compiled.
  EnsureBenchContext();
  const bool cjk = state.range(0) == 0;
  const int segments = static_cast<int>(state.range(1));
  const std::string text = cjk ? Ideographs() : LatinParagraph();
  state.SetLabel(std::string(cjk ? "1,000 CJK ideographs" : "2,000-character Latin paragraph") +
                 (segments > 0 ? ", bevel of " + std::to_string(segments) + " segments" : ", no bevel"));
  TTextLayoutOptions options;
  // The paragraph is wrapped at width 40, while the ideographs stay on one line.
  options.WrapWidth = cjk ? 0 : 40;
  int meshes = 0, triangles = 0;
  for (auto _ : state) {
    const TTextLayout layout = SharedTextShaper().Layout(text, options);
    // A fresh cache in each iteration means every distinct glyph is built again, so the timing
    // covers building and never reuses meshes from a previous pass.
    TShapedGlyphCache cache;
    for (const TPlacedGlyph &glyph : layout.Glyphs)
      cache.Acquire(
          {glyph.Face, glyph.Glyph, 0.5f, 1.0f / 512, 0.1f, segments > 0 ? 0.02f : 0.0f, segments > 0 ? segments : 1});
    // Waits for the queued list compilation so that the driver's work is counted in the iteration.
    GL.glFinish();
    // Number of distinct meshes, which is lower than the glyph count whenever a glyph repeats, as
    // in the paragraph.
    meshes = cache.Count();
  }
  state.counters["meshes"] = meshes;
  // Triangles per mesh, from the solids alone.
  const TTextLayout layout = SharedTextShaper().Layout(text, options);
  TGlyphTessellator tessellator;
  // Samples at most the first 200 glyphs, outside the timed loop, to estimate triangles per mesh.
  for (std::size_t i = 0; i < layout.Glyphs.size() && i < 200; ++i)
    if (auto solid = BuildShapedGlyphSolid(SharedTextShaper(), tessellator,
                                           {layout.Glyphs[i].Face, layout.Glyphs[i].Glyph, 0.5f, 1.0f / 512, 0.1f,
                                            segments > 0 ? 0.02f : 0.0f, segments > 0 ? segments : 1}))
      triangles += solid->TriangleCount();
  state.counters["triangles/glyph"] =
      static_cast<double>(triangles) / static_cast<double>(std::min<std::size_t>(layout.Glyphs.size(), 200));
}
// 2 texts times 3 bevel settings give six cases; the time reported is wall time, and the process's
// CPU time is counted across all threads.
BENCHMARK(BM_BuildShapedTextGlyphs)
    ->ArgsProduct({{0, 1}, {0, 1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The baseline: FreeType, HarfBuzz and GLU with nothing shared between glyphs.
class TRawGlyphBuilder {
public:
  // Outlines are loaded unscaled and unhinted, in font units; HarfBuzz loads with the same flags
  // so shaping and geometry agree.
  TRawGlyphBuilder(const std::string &file, int index, double deviation) : m_Deviation(deviation) {
    FT_Init_FreeType(&m_Library);
    FT_New_Face(m_Library, file.c_str(), index, &m_Face);
    m_Font = hb_ft_font_create_referenced(m_Face);
    hb_ft_font_set_load_flags(m_Font, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    m_Tess = GL.gluNewTess();
    using TCallback = _GLUfuncptr;
    // The tessellator's begin, vertex and end go straight to GL, so its triangles are recorded
    // into whatever list is being compiled.
    GL.gluTessCallback(m_Tess, GLU_TESS_BEGIN, reinterpret_cast<TCallback>(GL.glBegin));
    GL.gluTessCallback(m_Tess, GLU_TESS_VERTEX, reinterpret_cast<TCallback>(GL.glVertex3dv));
    GL.gluTessCallback(m_Tess, GLU_TESS_END, reinterpret_cast<TCallback>(GL.glEnd));
    // Vertices the tessellator creates at intersections are stored by Combine in the deque passed
    // to gluTessBeginPolygon.
    GL.gluTessCallback(m_Tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TCallback>(&Combine));
    GL.gluTessProperty(m_Tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  }
  // The HarfBuzz font holds its own reference to the face, so it is destroyed first;
  // FT_Done_FreeType then releases the face along with the library.
  ~TRawGlyphBuilder() {
    GL.gluDeleteTess(m_Tess);
    hb_font_destroy(m_Font);
    FT_Done_FreeType(m_Library);
  }
  TRawGlyphBuilder(const TRawGlyphBuilder &) = delete;
  TRawGlyphBuilder &operator=(const TRawGlyphBuilder &) = delete;

  // Shapes text and builds one list per glyph returned; the lists made.
  std::vector<GLuint> Build(const std::string &text, double scale, double depth) {
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    // After shaping, each info's codepoint holds a glyph index of the face, not a character.
    hb_shape(m_Font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
    std::vector<GLuint> lists;
    // Converts font units to scene units: a scale of 0.5 on a 2048-unit em gives about 0.000244
    // per unit.
    const double units = scale / m_Face->units_per_EM;
    for (unsigned g = 0; g < count; ++g) {
      Contours(info[g].codepoint);
      const GLuint list = GL.glGenLists(1);
      GL.glNewList(list, GL_COMPILE);
      // The front cap is drawn at z = 0 facing +z and the back cap at -depth facing -z, both from
      // the same contours.
      for (const double z : {0.0, -depth}) {
        GL.glNormal3d(0, 0, z == 0 ? 1 : -1);
        // A deque keeps earlier elements in place as it grows, so the pointers given to
        // gluTessVertex stay valid until gluTessEndPolygon.
        std::deque<std::array<double, 3>> &points = m_Points;
        points.clear();
        GL.gluTessNormal(m_Tess, 0, 0, z == 0 ? 1 : -1);
        GL.gluTessBeginPolygon(m_Tess, &m_Combined);
        for (const auto &contour : m_Contours) {
          GL.gluTessBeginContour(m_Tess);
          for (const auto &[x, y] : contour) {
            points.push_back({x * units, y * units, z});
            GL.gluTessVertex(m_Tess, points.back().data(), points.back().data());
          }
          GL.gluTessEndContour(m_Tess);
        }
        GL.gluTessEndPolygon(m_Tess);
        // Combined vertices may be used up to the end of the polygon, so they are only cleared
        // after it.
        m_Combined.clear();
      }
      for (const auto &contour : m_Contours) {
        GL.glBegin(GL_QUAD_STRIP);
        // Running to size inclusive repeats the first point, which closes the wall strip around
        // the contour.
        for (std::size_t i = 0; i <= contour.size(); ++i) {
          const auto &[x, y] = contour[i % contour.size()];
          const auto &[nx, ny] = contour[(i + 1) % contour.size()];
          // An unnormalised normal that is perpendicular, in the xy plane, to the edge toward the
          // next point.
          GL.glNormal3d(ny - y, x - nx, 0);
          GL.glVertex3d(x * units, y * units, 0);
          GL.glVertex3d(x * units, y * units, -depth);
        }
        GL.glEnd();
      }
      GL.glEndList();
      lists.push_back(list);
    }
    hb_buffer_destroy(buffer);
    return lists;
  }

private:
  using TPoint = std::array<double, 2>;

  // Copies the new vertex into the deque and returns a pointer to that copy, which stays valid for
  // as long as the polygon is open.
  static void Combine(const GLdouble coords[3], void *[4], const GLfloat[4], void **out, void *data) {
    auto &combined = *static_cast<std::deque<std::array<double, 3>> *>(data);
    combined.push_back({coords[0], coords[1], coords[2]});
    *out = combined.back().data();
  }

  // The glyph's contours in font units, curves cut into chords within the deviation (em).
  void Contours(unsigned glyph) {
    m_Contours.clear();
    // If the load fails the glyph has no contours, and its list holds only normals and empty caps.
    if (FT_Load_Glyph(m_Face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
      return;
    FT_Outline_Funcs funcs{};
    // Lambdas without captures convert to the plain function pointers FreeType expects; the user
    // pointer carries the builder. The zeroed shift and delta leave the coordinates unchanged.
    funcs.move_to = [](const FT_Vector *to, void *user) {
      auto &self = *static_cast<TRawGlyphBuilder *>(user);
      // Each move_to starts a contour with one point, so every contour is non-empty and later code
      // may read back().
      self.m_Contours.push_back({{static_cast<double>(to->x), static_cast<double>(to->y)}});
      return 0;
    };
    funcs.line_to = [](const FT_Vector *to, void *user) {
      static_cast<TRawGlyphBuilder *>(user)->m_Contours.back().push_back(
          {static_cast<double>(to->x), static_cast<double>(to->y)});
      return 0;
    };
    funcs.conic_to = [](const FT_Vector *control, const FT_Vector *to, void *user) {
      auto &self = *static_cast<TRawGlyphBuilder *>(user);
      const TPoint p0 = self.m_Contours.back().back();
      const TPoint p1{static_cast<double>(control->x), static_cast<double>(control->y)};
      const TPoint p2{static_cast<double>(to->x), static_cast<double>(to->y)};
      // Bend is the curve's second difference; its size sets how many chords are made.
      const double bend = std::hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]);
      // Example: a tolerance of 4 units and a bend of 512 give sqrt(512 / 32) = 4 chords.
      const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(bend / (8 * self.Tolerance())))));
      for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        self.m_Contours.back().push_back(
            {u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]});
      }
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
      auto &self = *static_cast<TRawGlyphBuilder *>(user);
      const TPoint p0 = self.m_Contours.back().back();
      const TPoint p1{static_cast<double>(c1->x), static_cast<double>(c1->y)};
      const TPoint p2{static_cast<double>(c2->x), static_cast<double>(c2->y)};
      const TPoint p3{static_cast<double>(to->x), static_cast<double>(to->y)};
      // The larger of the cubic's two second differences sets its chord count.
      const double bend = std::max(std::hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
                                   std::hypot(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]));
      // Example: a bend of 128 at tolerance 4 gives ceil(sqrt(768 / 32)) = ceil(4.9) = 5 chords.
      const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(6 * bend / (8 * self.Tolerance())))));
      for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        self.m_Contours.back().push_back(
            {u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
             u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]});
      }
      return 0;
    };
    FT_Outline_Decompose(&m_Face->glyph->outline, &funcs, this);
    // A closing point equal to the first is not a vertex of its own for the tessellator.
    for (auto &contour : m_Contours)
      if (contour.size() > 1 && contour.front() == contour.back())
        contour.pop_back();
  }
  // The deviation is in ems, so multiplying by units per em gives font units: 1/512 of a 2048-unit
  // em is 4.
  double Tolerance() const { return m_Deviation * m_Face->units_per_EM; }

  double m_Deviation;
  FT_Library m_Library = nullptr;
  FT_Face m_Face = nullptr;
  hb_font_t *m_Font = nullptr;
  GLUtesselator *m_Tess = nullptr;
  std::vector<std::vector<TPoint>> m_Contours;
  std::deque<std::array<double, 3>> m_Points, m_Combined;
};

// range(0): 0 the ideographs, 1 the paragraph. The same face files the layout chose.
void BM_BuildRawGlyphs(benchmark::State &state) {
  EnsureBenchContext();
  const bool cjk = state.range(0) == 0;
  const std::string text = cjk ? Ideographs() : LatinParagraph();
  state.SetLabel(std::string(cjk ? "1,000 CJK ideographs" : "2,000-character Latin paragraph") +
                 ", FreeType + HarfBuzz + GLU, no cache, no bevel");
  const TTextLayout layout = SharedTextShaper().Layout(text, {});
  // The whole text is built with the face of the first laid-out glyph.
  const TFaceMatch &face = SharedTextShaper().Face(layout.Glyphs.front().Face).Match;
  std::size_t lists = 0;
  for (auto _ : state) {
    // The builder is created inside the loop, so opening the library and the face is timed in
    // every iteration.
    TRawGlyphBuilder builder(face.File, face.Index, 1.0 / 512);
    const std::vector<GLuint> made = builder.Build(text, 0.5, 0.1);
    GL.glFinish();
    lists = made.size();
    // Deleting the lists is left out of the time so that it stays comparable with building.
    state.PauseTiming();
    for (GLuint list : made)
      GL.glDeleteLists(list, 1);
    state.ResumeTiming();
  }
  state.counters["meshes"] = static_cast<double>(lists);
}
BENCHMARK(BM_BuildRawGlyphs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One frame of ten lines of bevelled text (about 30 characters each) at 1920x1080, the meshes
// built, lit by one light; range(0) 1: every glyph moved and coloured by glyph states, as a
// title's glyph tracks do.
void BM_BevelledTitleFrame(benchmark::State &state) {
  // The final 0 keeps a driver that is already set in the environment.
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  EnsureOpenGLLoaded();
  // The viewer makes its own context current for each frame: the builders' one steps aside.
  const HDC benchDC = ActiveDC();
  const HGLRC benchRC = ActiveRC();
  // A context exists only if something made one current earlier; it is put back at the end.
  if (benchDC != HDC{})
    DeactivateRenderingContext();
  const bool animated = state.range(0) != 0;
  RegisterSceneClasses();
  auto owner = std::make_unique<TComponent>(nullptr);
  auto &scene = *owner->CreateComponent<TGLStage>();
  // A template lambda whose type cannot be deduced from its arguments, hence the explicit
  // operator() calls below.
  auto add = [&]<class T>(TGLBaseSceneObject &parent) -> T & {
    T *node = owner->CreateComponent<T>();
    parent.AttachChild(node);
    return *node;
  };
  auto &viewer = *owner->CreateComponent<TGLStageViewer>();
  auto &camera = add.operator()<TGLCamera>(scene.CamerasRoot());
  camera.Position().SetPointXYZ(0, -4.5f, 3.6f);
  viewer.SetCamera(&camera);
  viewer.SetBackgroundColor(clBlack);
  viewer.AttachOffscreen(1920, 1080);
  add.operator()<TGLLightSource>(scene.ObjectsRoot()).Position().SetPointXYZ(5, 5, 20);
  auto &text = add.operator()<TGLShapedText>(scene.ObjectsRoot());
  std::string lines;
  for (int i = 0; i < 10; ++i)
    lines += (i ? "\n" : "") + std::string("Line ") + std::to_string(i + 1) + ": the quick brown fox jumps";
  text.SetText(lines);
  text.SetExtrusion(0.25f);
  text.SetBevelDepth(0.04f);
  text.SetBevelSegments(3);
  // The first paint builds the meshes, so the timed frames only draw.
  viewer.PaintFrame();
  int frame = 0;
  for (auto _ : state) {
    if (animated) {
      // Glyph states are changed between BeginGlyphStates and EndGlyphStates.
      text.BeginGlyphStates();
      std::span<TGlyphState> states = text.GlyphStates(TGlyphUnit::guGlyph);
      for (std::size_t i = 0; i < states.size(); ++i) {
        // Each glyph bobs up to 0.1 units on y, with a phase that moves by 0.1 radians per glyph
        // and per frame.
        states[i].Offset = {0, 0.1f * std::sin(0.1f * static_cast<float>(i + frame)), 0};
        // Blue steps through seven levels, 0 to 6/7, following the glyph index.
        states[i].Color = {1, 0.5f, static_cast<float>(i % 7) / 7, 1};
        states[i].HasColor = true;
      }
      text.EndGlyphStates();
      ++frame;
    }
    viewer.PaintFrame();
    GL.glFinish();
  }
  state.SetLabel(animated ? "glyph states" : "at rest");
  state.counters["glyphs"] = static_cast<double>(text.Layout().Glyphs.size());
  std::vector<std::uint8_t> rgba;
  viewer.ReadOffscreenPixels(rgba);
  std::size_t lit = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 96;
  state.counters["lit %"] = 100.0 * static_cast<double>(lit) / (1920.0 * 1080.0);
  // The components are destroyed before the benchmark's own context is made current again.
  owner.reset();
  if (benchDC != HDC{})
    ActivateRenderingContext(benchDC, benchRC);
}
BENCHMARK(BM_BevelledTitleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Layout alone: shaping, bidi and faces, no geometry.
void BM_LayoutShapedText(benchmark::State &state) {
  const bool cjk = state.range(0) == 0;
  const std::string text = cjk ? Ideographs() : LatinParagraph();
  state.SetLabel(cjk ? "1,000 CJK ideographs" : "2,000-character Latin paragraph");
  TTextLayoutOptions options;
  options.WrapWidth = cjk ? 0 : 40;
  // No GL call is made here, so no context is set up; DoNotOptimize keeps the layout from being
  // discarded.
  for (auto _ : state)
    benchmark::DoNotOptimize(SharedTextShaper().Layout(text, options));
}
BENCHMARK(BM_LayoutShapedText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// One frame of the whole title scene after the fly-in, off-screen on Mesa (llvmpipe), against a
// raw OpenGL loop in the same program that draws the same glyph lists and floor with no engine.
//
// The scene is the program's own: Form1 from its compiled-in description, its start-up
// adjustments (the floor picture is read from files/1.bmp in the folder the benchmark runs in),
// then 58 ticks of the virtual clock, each followed by a frame, so that the four texts stand at
// their places, the glyph lists exist and the camera looks at the title. Nothing ticks while the
// frames are timed, so every display list stays compiled.
//
// Engine frame: PaintFrame as the program's paint calls it (activation, clear, projection,
// camera, lights, the objects' pass, flush, swap), then glFinish. The viewer's context is not
// held current between frames, as in the program, so the engine pays its per-frame activation;
// the glFinish bracket needs one more, measured on its own as make_current_pair_us.
// Raw frame: in a second off-screen context of the same size and kind, sharing the engine's
// lists and textures, with the projection, the view, the two lights and the texture environment
// set once; per frame a clear, the view matrix, and for each text its front material, its
// matrix and glCallLists over its bytes into the shared glyph lists; the mesh the fly-in shows
// (its one black triangle, colour material on, as one list); the floor as a textured slab (one
// list of six quads, the same 200 x 1 x 200 box) with the engine's texture object; glFinish.
// Each iteration draws one of each, so that changes in the shared machine's load hit both.
//
// Timing is manual, with a steady clock around each frame and its glFinish: llvmpipe rasterizes
// in its own threads, so the main thread's CPU time would miss most of a frame, and manual time
// keeps the raw frame out of the benchmark's own time (the engine frame's). Counters, per frame:
// engine_ms, raw_ms, above_raw_ms (their difference), engine_submit_ms and raw_submit_ms (the
// part before glFinish: what the calling thread spends issuing the frame; the engine's includes
// its glFlush). raw_pixels_differing compares one raw frame with one engine frame before timing,
// to show that the raw loop draws the same picture.
//
//   title_frame_bench [--benchmark_...] [PROGRAM_FOLDER]
// PROGRAM_FOLDER holds files/1.bmp; by default the build's program folder.
#include "app/main_window.h"
#include "app/virtual_clock.h"
#include "materials/face_properties.h"
#include "objects/cube.h"
#include "objects/font_manager.h"
#include "objects/mesh.h"
#include "objects/space_text.h"
#include "opengl/entry_points.h"
#include "opengl/rendering_context.h"
#include "platform/exception.h"
#include "platform/gl_context.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage.h"
#include "scene/stage_viewer.h"
#include "window/application.h"
#include "window/timer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Ticks of the fly-in: 19 + 10 + 10 + 19, after which Timer5 orbits.
constexpr int kFlyInTicks = 58;
// Untimed frames before each benchmark's first timed one: the first frames at a size pay for
// llvmpipe's shader variants and the buffers' first touch.
constexpr int kWarmUpFrames = 5;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The program's scene at one size, played to the end of the fly-in.
class TTitleScene {
public:
  TTitleScene(int width, int height) : m_Width(width), m_Height(height) {
    m_Application.OnException = [this](TPersistent *, const std::exception &error) {
      m_Errors.push_back(ExceptionMessage(error));
    };
    RegisterMainWindowClasses();
    m_Application.CreateForm(Form1);
    m_Form = Form1;
    if (!m_Errors.empty())
      throw std::runtime_error("start-up failed: " + m_Errors.front());
    m_Form->GLStageViewer1->AttachOffscreen(width, height);
    TVirtualClock clock(
        {m_Form->Timer1, m_Form->Timer2, m_Form->Timer3, m_Form->Timer4, m_Form->Timer5, m_Form->Timer6});
    m_Form->GLStageViewer1->PaintFrame();
    for (int tick = 0; tick < kFlyInTicks; ++tick) {
      clock.Tick();
      m_Form->GLStageViewer1->PaintFrame();
    }
    if (!m_Form->Timer5->Enabled() || !m_Errors.empty())
      throw std::runtime_error("the fly-in did not end after 58 ticks");
  }
  ~TTitleScene() { DiscardFontManager(); }
  TTitleScene(const TTitleScene &) = delete;
  TTitleScene &operator=(const TTitleScene &) = delete;

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  TForm1 &Form() { return *m_Form; }
  TGLStageViewer &Viewer() { return *m_Form->GLStageViewer1; }

private:
  int m_Width;
  int m_Height;
  TApplication m_Application;
  TForm1 *m_Form = nullptr;
  std::vector<std::string> m_Errors;
};

// The repetitions of one size run one after the other; the scene is made once per size.
std::unique_ptr<TTitleScene> s_Scene;

TTitleScene &SceneOfSize(int width, int height) {
  if (!s_Scene || s_Scene->Width() != width || s_Scene->Height() != height) {
    s_Scene.reset();
    s_Scene = std::make_unique<TTitleScene>(width, height);
  }
  return *s_Scene;
}

struct TRawMaterial {
  TVector4 Emission, Ambient, Diffuse, Specular;
  float Shininess;
};

TRawMaterial FrontMaterial(TGLCustomSceneObject &object) {
  const TGLFaceProperties &front = object.Material().FrontProperties();
  return {front.Emission().ColorVector(), front.Ambient().ColorVector(), front.Diffuse().ColorVector(),
          front.Specular().ColorVector(), static_cast<float>(front.Shininess())};
}

void SendMaterial(const TRawMaterial &m) {
  GL.glMaterialfv(GL_FRONT, GL_EMISSION, m.Emission.data());
  GL.glMaterialfv(GL_FRONT, GL_AMBIENT, m.Ambient.data());
  GL.glMaterialfv(GL_FRONT, GL_DIFFUSE, m.Diffuse.data());
  GL.glMaterialfv(GL_FRONT, GL_SPECULAR, m.Specular.data());
  GL.glMaterialf(GL_FRONT, GL_SHININESS, m.Shininess);
}

struct TRawText {
  TMatrix4 Matrix;
  TRawMaterial Material;
  GLuint ListBase;
  std::string Bytes;
};

// The title drawn with plain OpenGL calls; the numbers are taken from the engine's scene once.
class TRawTitle {
public:
  explicit TRawTitle(TForm1 &form) {
    TGLStage &stage = *form.GLStage1;
    m_Root = stage.ObjectsRoot().LocalMatrix();
    for (TSpaceText *text : {form.SpaceText1, form.SpaceText2, form.SpaceText3, form.SpaceText4}) {
      std::int32_t first = 0, last = 0;
      CharacterRangeCodes(text->CharacterRange(), first, last);
      m_Texts.push_back(
          {text->LocalMatrix(), FrontMaterial(*text), static_cast<GLuint>(text->ListBase() - first), text->Text()});
    }
    m_MeshMatrix = form.Mesh1->LocalMatrix();
    for (int i = 0; i < form.Mesh1->Vertices().Count(); ++i)
      m_MeshVertices.push_back(form.Mesh1->Vertices().Vertex(i));
    m_FloorMatrix = form.Cube1->LocalMatrix();
    m_FloorMaterial = FrontMaterial(*form.Cube1);
    m_FloorHalf = {form.Cube1->CubeWidth() / 2, form.Cube1->CubeHeight() / 2, form.Cube1->CubeDepth() / 2};
    m_Texture = form.Cube1->Material().Texture().TextureHandle();
    m_Camera = form.GLCamera1;
    m_Lights = {form.GLLightSource1, form.GLLightSource2};
  }
  TRawTitle(const TRawTitle &) = delete;
  TRawTitle &operator=(const TRawTitle &) = delete;

  // Everything that stays for the run, in the raw loop's own context (current).
  void SetUp(const TMatrix4 &projection, int width, int height) {
    GL.glViewport(0, 0, width, height);
    GL.glMatrixMode(GL_PROJECTION);
    GL.glLoadMatrixf(projection[0].data());
    GL.glMatrixMode(GL_MODELVIEW);
    GL.glLoadIdentity();
    m_Camera->ApplyView();
    GL.glGetFloatv(GL_MODELVIEW_MATRIX, m_View[0].data());

    GL.glEnable(GL_DEPTH_TEST);
    GL.glDepthFunc(GL_LEQUAL);
    GL.glEnable(GL_CULL_FACE);
    GL.glEnable(GL_LIGHTING);
    GL.glEnable(GL_NORMALIZE);
    GL.glDisable(GL_FOG);
    GL.glDisable(GL_BLEND);
    GL.glDisable(GL_TEXTURE_2D);
    GL.glDisable(GL_TEXTURE_GEN_S);
    GL.glDisable(GL_TEXTURE_GEN_T);
    GL.glClearColor(0, 0, 0, 1);
    GL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);

    // Light positions are taken through the view, once: the camera stands still.
    GL.glLoadMatrixf(m_View[0].data());
    GL.glMultMatrixf(m_Root[0].data());
    for (TGLLightSource *light : m_Lights) {
      const GLenum id = light->LightId();
      GL.glEnable(id);
      GL.glLightfv(id, GL_POSITION, light->Position().Values().data());
      GL.glLightfv(id, GL_AMBIENT, light->Ambient().ColorVector().data());
      GL.glLightfv(id, GL_DIFFUSE, light->Diffuse().ColorVector().data());
      GL.glLightfv(id, GL_SPECULAR, light->Specular().ColorVector().data());
      GL.glLightf(id, GL_SPOT_CUTOFF, light->SpotCutOff());
      GL.glLightf(id, GL_CONSTANT_ATTENUATION, light->ConstAttenuation());
      GL.glLightf(id, GL_LINEAR_ATTENUATION, light->LinearAttenuation());
      GL.glLightf(id, GL_QUADRATIC_ATTENUATION, light->QuadraticAttenuation());
    }

    if (m_FloorList == 0) {
      m_MeshList = GL.glGenLists(2);
      m_FloorList = m_MeshList + 1;
      GL.glNewList(m_MeshList, GL_COMPILE);
      EmitMesh();
      GL.glEndList();
      GL.glNewList(m_FloorList, GL_COMPILE);
      EmitSlab();
      GL.glEndList();
    }
  }

  // Its own lists go with a context of the share group current.
  void ReleaseLists() {
    GL.glDeleteLists(m_MeshList, 2);
    m_MeshList = m_FloorList = 0;
  }

  // The frame, without glFinish.
  void Draw() {
    GL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GL.glLoadMatrixf(m_View[0].data());
    GL.glMultMatrixf(m_Root[0].data());
    for (const TRawText &text : m_Texts) {
      SendMaterial(text.Material);
      GL.glPushMatrix();
      GL.glMultMatrixf(text.Matrix[0].data());
      GL.glListBase(text.ListBase);
      GL.glCallLists(static_cast<GLsizei>(text.Bytes.size()), GL_UNSIGNED_BYTE, text.Bytes.data());
      GL.glPopMatrix();
    }
    GL.glPushMatrix();
    GL.glMultMatrixf(m_MeshMatrix[0].data());
    GL.glCallList(m_MeshList);
    GL.glPopMatrix();
    SendMaterial(m_FloorMaterial);
    GL.glEnable(GL_TEXTURE_2D);
    GL.glBindTexture(GL_TEXTURE_2D, m_Texture);
    GL.glPushMatrix();
    GL.glMultMatrixf(m_FloorMatrix[0].data());
    GL.glCallList(m_FloorList);
    GL.glPopMatrix();
    GL.glDisable(GL_TEXTURE_2D);
  }

private:
  // The mesh's triangle strip with per-vertex colour as ambient and diffuse; no emission.
  void EmitMesh() const {
    static constexpr float black[4] = {0, 0, 0, 1};
    GL.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    GL.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    GL.glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    GL.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    GL.glEnable(GL_COLOR_MATERIAL);
    GL.glBegin(GL_TRIANGLE_STRIP);
    for (const TVertexData &vertex : m_MeshVertices) {
      GL.glColor4fv(vertex.Color.data());
      GL.glNormal3fv(vertex.Normal.data());
      GL.glVertex3fv(vertex.Position.data());
    }
    GL.glEnd();
    GL.glDisable(GL_COLOR_MATERIAL);
  }

  // A box centred on the origin, each face with the whole texture, normals outwards.
  void EmitSlab() const {
    const float x = m_FloorHalf[0], y = m_FloorHalf[1], z = m_FloorHalf[2];
    struct TFace {
      std::array<float, 3> Normal;
      std::array<std::array<float, 3>, 4> Corners; // counter-clockwise seen from outside
    };
    const TFace faces[] = {
        {{0, 0, 1}, {{{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}}}},
        {{0, 0, -1}, {{{x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}}}},
        {{-1, 0, 0}, {{{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}}}},
        {{1, 0, 0}, {{{x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}}}},
        {{0, 1, 0}, {{{-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}}}},
        {{0, -1, 0}, {{{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}}}},
    };
    static constexpr float tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    GL.glBegin(GL_QUADS);
    for (const TFace &face : faces) {
      GL.glNormal3fv(face.Normal.data());
      for (int i = 0; i < 4; ++i) {
        GL.glTexCoord2fv(tex[i]);
        GL.glVertex3fv(face.Corners[static_cast<std::size_t>(i)].data());
      }
    }
    GL.glEnd();
  }

  TMatrix4 m_Root{};
  TMatrix4 m_View{};
  std::vector<TRawText> m_Texts;
  TMatrix4 m_MeshMatrix{};
  std::vector<TVertexData> m_MeshVertices;
  TMatrix4 m_FloorMatrix{};
  TRawMaterial m_FloorMaterial{};
  std::array<float, 3> m_FloorHalf{};
  GLuint m_Texture = 0;
  GLuint m_MeshList = 0;
  GLuint m_FloorList = 0;
  TGLCamera *m_Camera = nullptr;
  std::array<TGLLightSource *, 2> m_Lights{};
};

TMatrix4 CurrentProjection() {
  TMatrix4 projection{};
  GL.glGetFloatv(GL_PROJECTION_MATRIX, projection[0].data());
  return projection;
}

std::vector<std::uint8_t> ReadFrame(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  GL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  GL.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// Pixels whose colour differs by more than a rounding step in any channel.
int DifferingPixels(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(a[i + c] - b[i + c]) > 2) {
        ++count;
        break;
      }
  return count;
}

// The raw loop's own off-screen surface and context, of the viewer's size and kind; it shares
// the engine's lists and textures (every context of the process does).
class TRawContext {
public:
  TRawContext(int width, int height) {
    m_DC = CreateOffscreenDC(width, height);
    if (m_DC == HDC{})
      throw LastGLPlatformError();
    m_RC = MakeRenderingContext(m_DC, TContextCreateOptions{TContextCreateOption::ccDoubleBuffer}, 32, 0, 0, 0, 0);
  }
  ~TRawContext() {
    DestroyRenderingContext(m_RC);
    ReleaseDC(m_DC);
  }
  TRawContext(const TRawContext &) = delete;
  TRawContext &operator=(const TRawContext &) = delete;

  void Activate() const { ActivateRenderingContext(m_DC, m_RC); }

private:
  HDC m_DC{};
  HGLRC m_RC{};
};

struct TFrameTimes {
  Clock::duration Submit{};
  Clock::duration Total{};
};

// One engine frame as the program paints it, then glFinish.
void EngineFrame(TGLStageViewer &viewer, TFrameTimes &times) {
  const auto start = Clock::now();
  viewer.PaintFrame();
  const auto submitted = Clock::now();
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  GL.glFinish();
  DeactivateRenderingContext();
  const auto end = Clock::now();
  times.Submit += submitted - start;
  times.Total += end - start;
}

// One raw frame in its own context, then glFinish; the activation is not timed.
void RawFrame(const TRawContext &context, TRawTitle &raw, TFrameTimes &times) {
  context.Activate();
  const auto start = Clock::now();
  raw.Draw();
  const auto submitted = Clock::now();
  GL.glFinish();
  const auto end = Clock::now();
  DeactivateRenderingContext();
  times.Submit += submitted - start;
  times.Total += end - start;
}

// An iteration draws one engine frame and one raw frame, so that changes in the machine's load
// hit both alike; the benchmark's own time is the engine frame.
void BM_TitleFrame(benchmark::State &state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  TTitleScene *scene = nullptr;
  try {
    scene = &SceneOfSize(width, height);
  } catch (const std::exception &error) {
    state.SkipWithError(ExceptionMessage(error).c_str());
    return;
  }
  TGLStageViewer &viewer = scene->Viewer();
  viewer.PaintFrame();
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  const std::vector<std::uint8_t> engineFrame = ReadFrame(width, height);
  DeactivateRenderingContext();

  // The projection the raw loop takes over is the one the engine's frame left.
  TRawContext context(width, height);
  TRawTitle raw(scene->Form());
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  const TMatrix4 projection = CurrentProjection();
  DeactivateRenderingContext();
  context.Activate();
  raw.SetUp(projection, width, height);
  raw.Draw();
  state.counters["raw_pixels_differing"] = DifferingPixels(engineFrame, ReadFrame(width, height));
  DeactivateRenderingContext();

  // What one activation and release costs; the engine's glFinish bracket pays one.
  constexpr int kPairs = 200;
  const auto pairsStart = Clock::now();
  for (int i = 0; i < kPairs; ++i) {
    ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
    DeactivateRenderingContext();
  }
  state.counters["make_current_pair_us"] =
      std::chrono::duration<double, std::micro>(Clock::now() - pairsStart).count() / kPairs;

  TFrameTimes engine, rawTimes;
  for (int i = 0; i < kWarmUpFrames; ++i) {
    EngineFrame(viewer, engine);
    RawFrame(context, raw, rawTimes);
  }
  engine = rawTimes = {};
  for (auto _ : state) {
    const Clock::duration before = engine.Total;
    EngineFrame(viewer, engine);
    RawFrame(context, raw, rawTimes);
    state.SetIterationTime(std::chrono::duration<double>(engine.Total - before).count());
  }

  context.Activate();
  raw.ReleaseLists();
  DeactivateRenderingContext();
  const double frames = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = Milliseconds(engine.Total) / frames;
  state.counters["raw_ms"] = Milliseconds(rawTimes.Total) / frames;
  state.counters["above_raw_ms"] = Milliseconds(engine.Total - rawTimes.Total) / frames;
  state.counters["engine_submit_ms"] = Milliseconds(engine.Submit) / frames;
  state.counters["raw_submit_ms"] = Milliseconds(rawTimes.Submit) / frames;
}
BENCHMARK(BM_TitleFrame)->Args({1280, 720})->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  benchmark::Initialize(&argc, argv);
  if (argc > 2) {
    std::fprintf(stderr, "usage: title_frame_bench [--benchmark_...] [PROGRAM_FOLDER]\n");
    return 2;
  }
  // The program reads its floor picture relative to the folder it runs in.
  const char *folder = argc == 2 ? argv[1] : TITLEFLY_PROGRAM_DIR;
  if (chdir(folder) != 0 || access("files/1.bmp", R_OK) != 0) {
    std::fprintf(stderr, "title_frame_bench: no files/1.bmp in '%s'\n", folder);
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  s_Scene.reset();
  benchmark::Shutdown();
  return 0;
}

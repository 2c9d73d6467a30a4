// Many moving objects: the title scene after the fly-in plus N textured cubes, every cube moved
// every frame, at 1280 x 720 off-screen on Mesa (llvmpipe), against a raw OpenGL loop in the
// same program that issues the same matrix loads, texture binds and list calls.
//
// Variants (N = 10, 100, 1000, 10000):
//   BM_Cubes   - each cube its own TCube, all naming one entry of a material library (a textured
//                material), children of the objects root, as a user writes them;
//   BM_Proxies - one master TCube of that material and N - 1 proxies of it;
//   BM_Raw     - the title drawn by hand into the engine's glyph lists and floor texture (see
//                title_scene.h), then the cubes: the library material's front colours and its
//                texture sent and bound once, and per cube a push, its matrix, its own display
//                list (the cube's six quads, as TCube compiles them) and a pop; then, as the
//                engine's frame ends, a flush and a buffer swap.
// The library, its entry and its texture exist in every variant, so the raw loop binds the very
// texture object the engine binds.
//
// A frame, timed with a steady clock: update (every cube gets a new position: the engine sets
// Position, the raw loop writes the translation of its matrix), submit (the engine: PaintFrame
// as the program paints; the raw loop: its draw calls in the viewer's own context) and frame
// (submit plus glFinish). Counters, per frame: update_ms, submit_ms, frame_ms; peak_mb is the
// process's peak resident memory (VmHWM) when the benchmark ends, so compare it across
// processes that each run one benchmark: measure_moving_cubes.py does that and takes medians.
// The engine variants also report what one node costs the heap when it is made, attached and
// given its material (node_heap_bytes, node_allocations: operator new, see heap_counter.h) and
// the size of its class (node_sizeof).
//
//   moving_cubes_bench [--benchmark_...] [PROGRAM_FOLDER]
// PROGRAM_FOLDER holds files/1.bmp; by default the build's program folder.
#include "heap_counter.h"
#include "title_scene.h"

#include "geometry/matrix_math.h"
#include "materials/lib_material.h"
#include "materials/material_library.h"
#include "opengl/rendering_context.h"
#include "platform/gl_context.h"
#include "scene/proxy_object.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kWarmUpFrames = 5;
constexpr const char *kEntryName = "Crate";

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// VmHWM of this process, in MiB.
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::strtod(line.c_str() + 6, nullptr) / 1024;
  return 0;
}

// The title scene is made once for the process, and goes before the process ends.
std::unique_ptr<TTitleScene> s_Title;

TTitleScene &Title() {
  if (!s_Title)
    s_Title = std::make_unique<TTitleScene>(kWidth, kHeight);
  return *s_Title;
}

// The cubes stand on a square wall of kWallSize just behind the title, facing the camera, half
// as wide as the gaps between them.
constexpr float kWallSize = 5;

float Spacing(int count) { return kWallSize / std::ceil(std::sqrt(static_cast<float>(count))); }
float CubeSize(int count) { return Spacing(count) / 2; }

TVector3 RestingPlace(int i, int count) {
  const float step = Spacing(count);
  const int side = static_cast<int>(std::lround(kWallSize / step));
  const int row = i / side;
  return {-0.5f + step * static_cast<float>(i % side), step * static_cast<float>(row), -4};
}

// Every cube sways along x by the same amount in a frame.
float Sway(long frame) { return 0.05f * std::sin(0.1f * static_cast<float>(frame)); }

// The shared textured material, one library entry, in every variant.
class TCrateLibrary {
public:
  explicit TCrateLibrary(TForm1 &form) : m_Library(*form.CreateComponent<TGLMaterialLibrary>()) {
    TGLLibMaterial &entry = m_Library.Materials().Add();
    entry.SetName(kEntryName);
    TGLTexture &texture = entry.Material().Texture();
    texture.Image().LoadImageFromFile("files\\1.bmp");
    texture.SetDisabled(false);
    m_Entry = &entry;
  }
  TGLMaterialLibrary &Library() { return m_Library; }
  TGLLibMaterial &Entry() { return *m_Entry; }

private:
  TGLMaterialLibrary &m_Library;
  TGLLibMaterial *m_Entry = nullptr;
};

// Made once, with the title scene, and owned by its form.
TCrateLibrary &Crates() {
  static TCrateLibrary library(Title().Form());
  return library;
}

struct TFrameTimes {
  Clock::duration Update{};
  Clock::duration Submit{};
  Clock::duration Total{};
};

void Report(benchmark::State &state, const TFrameTimes &times) {
  const double frames = static_cast<double>(state.iterations());
  state.counters["update_ms"] = Milliseconds(times.Update) / frames;
  state.counters["submit_ms"] = Milliseconds(times.Submit) / frames;
  state.counters["frame_ms"] = Milliseconds(times.Total) / frames;
  state.counters["peak_mb"] = PeakMiB();
}

// The engine's cubes, children of the objects root; destroyed with the benchmark.
class TEngineCubes {
public:
  TEngineCubes(int count, bool proxies) {
    TGLBaseSceneObject &root = Title().Form().GLStage1->ObjectsRoot();
    TCube *master = nullptr;
    m_Nodes.reserve(static_cast<std::size_t>(count));
    m_Places.reserve(static_cast<std::size_t>(count));
    const THeapCount before = HeapCount();
    for (int i = 0; i < count; ++i) {
      TGLBaseSceneObject *node = nullptr;
      if (proxies && master) {
        auto *proxy = root.CreateChild<TGLProxyObject>();
        proxy->SetMasterObject(master);
        node = proxy;
      } else {
        auto *cube = root.CreateChild<TCube>();
        cube->SetCubeWidth(CubeSize(count));
        cube->SetCubeHeight(CubeSize(count));
        cube->SetCubeDepth(CubeSize(count));
        cube->Material().SetMaterialLibrary(&Crates().Library());
        cube->Material().SetLibMaterialName(kEntryName);
        master = cube;
        node = cube;
      }
      const TVector3 p = RestingPlace(i, count);
      node->Position().SetPointXYZ(p[0], p[1], p[2]);
      m_Nodes.push_back(node);
      m_Places.push_back(p);
    }
    const THeapCount after = HeapCount();
    HeapBytesPerNode = static_cast<double>(after.Bytes - before.Bytes) / count;
    AllocationsPerNode = static_cast<double>(after.Allocations - before.Allocations) / count;
  }
  ~TEngineCubes() {
    // Newest first: the proxies before their master, and each from the end of the list.
    for (auto it = m_Nodes.rbegin(); it != m_Nodes.rend(); ++it)
      (*it)->Owner()->DestroyComponent(*it);
  }
  TEngineCubes(const TEngineCubes &) = delete;
  TEngineCubes &operator=(const TEngineCubes &) = delete;

  void Move(long frame) {
    const float sway = Sway(frame);
    for (std::size_t i = 0; i < m_Nodes.size(); ++i)
      m_Nodes[i]->Position().SetPointXYZ(m_Places[i][0] + sway, m_Places[i][1], m_Places[i][2]);
  }

  double HeapBytesPerNode = 0;
  double AllocationsPerNode = 0;

private:
  std::vector<TGLBaseSceneObject *> m_Nodes;
  std::vector<TVector3> m_Places;
};

void EngineFrame(TEngineCubes &cubes, long frame, TGLStageViewer &viewer, TFrameTimes &times) {
  const auto start = Clock::now();
  cubes.Move(frame);
  const auto moved = Clock::now();
  viewer.PaintFrame();
  const auto submitted = Clock::now();
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  GL.glFinish();
  DeactivateRenderingContext();
  const auto end = Clock::now();
  times.Update += moved - start;
  times.Submit += submitted - moved;
  times.Total += end - moved;
}

void EngineCubes(benchmark::State &state, bool proxies) {
  const int count = static_cast<int>(state.range(0));
  TGLStageViewer &viewer = Title().Viewer();
  TEngineCubes cubes(count, proxies);
  TFrameTimes times;
  long frame = 0;
  for (int i = 0; i < kWarmUpFrames; ++i)
    EngineFrame(cubes, ++frame, viewer, times);
  times = {};
  for (auto _ : state) {
    const Clock::duration before = times.Total;
    EngineFrame(cubes, ++frame, viewer, times);
    state.SetIterationTime(std::chrono::duration<double>(times.Total - before).count());
  }
  Report(state, times);
  state.counters["node_heap_bytes"] = cubes.HeapBytesPerNode;
  state.counters["node_allocations"] = cubes.AllocationsPerNode;
  state.counters["node_sizeof"] = static_cast<double>(proxies ? sizeof(TGLProxyObject) : sizeof(TCube));
}

void BM_Cubes(benchmark::State &state) { EngineCubes(state, false); }
void BM_Proxies(benchmark::State &state) { EngineCubes(state, true); }

// The cube TCube compiles: six quads, each with the whole texture, normals outwards.
void EmitCube(float half) {
  const float w = half, h = half, d = half;
  struct TFace {
    float Normal[3];
    float Corners[4][5]; // position, then texture point
  };
  const TFace faces[] = {
      {{0, 0, 1}, {{w, h, d, 1, 1}, {-w, h, d, 0, 1}, {-w, -h, d, 0, 0}, {w, -h, d, 1, 0}}},
      {{0, 0, -1}, {{w, h, -d, 0, 1}, {w, -h, -d, 0, 0}, {-w, -h, -d, 1, 0}, {-w, h, -d, 1, 1}}},
      {{-1, 0, 0}, {{-w, h, d, 1, 1}, {-w, h, -d, 0, 1}, {-w, -h, -d, 0, 0}, {-w, -h, d, 1, 0}}},
      {{1, 0, 0}, {{w, h, d, 0, 1}, {w, -h, d, 0, 0}, {w, -h, -d, 1, 0}, {w, h, -d, 1, 1}}},
      {{0, 1, 0}, {{-w, h, -d, 0, 1}, {-w, h, d, 0, 0}, {w, h, d, 1, 0}, {w, h, -d, 1, 1}}},
      {{0, -1, 0}, {{-w, -h, -d, 0, 0}, {w, -h, -d, 1, 0}, {w, -h, d, 1, 1}, {-w, -h, d, 0, 1}}},
  };
  GL.glBegin(GL_QUADS);
  for (const TFace &face : faces) {
    GL.glNormal3fv(face.Normal);
    for (const auto &corner : face.Corners) {
      GL.glTexCoord2f(corner[3], corner[4]);
      GL.glVertex3fv(corner);
    }
  }
  GL.glEnd();
}

// The cubes as a hand-written program keeps them: a matrix and a display list each.
class TRawCubes {
public:
  explicit TRawCubes(int count) {
    TGLMaterial &material = Crates().Entry().Material();
    const TGLFaceProperties &front = material.FrontProperties();
    m_Material = {front.Emission().ColorVector(), front.Ambient().ColorVector(), front.Diffuse().ColorVector(),
                  front.Specular().ColorVector(), static_cast<float>(front.Shininess())};
    m_Texture = material.Texture().TextureHandle();
    m_FirstList = GL.glGenLists(count);
    for (int i = 0; i < count; ++i) {
      const TVector3 p = RestingPlace(i, count);
      TMatrix4 m = Identity4;
      m[3] = {p[0], p[1], p[2], 1};
      m_Matrices.push_back(m);
      m_Places.push_back(p);
      GL.glNewList(m_FirstList + static_cast<GLuint>(i), GL_COMPILE);
      EmitCube(CubeSize(count) / 2);
      GL.glEndList();
    }
  }
  // With the viewer's context current.
  void ReleaseLists() { GL.glDeleteLists(m_FirstList, static_cast<GLsizei>(m_Matrices.size())); }

  void Move(long frame) {
    const float sway = Sway(frame);
    for (std::size_t i = 0; i < m_Matrices.size(); ++i)
      m_Matrices[i][3] = {m_Places[i][0] + sway, m_Places[i][1], m_Places[i][2], 1};
  }

  void Draw() const {
    SendMaterial(m_Material);
    GL.glEnable(GL_TEXTURE_2D);
    GL.glBindTexture(GL_TEXTURE_2D, m_Texture);
    for (std::size_t i = 0; i < m_Matrices.size(); ++i) {
      GL.glPushMatrix();
      GL.glMultMatrixf(m_Matrices[i][0].data());
      GL.glCallList(m_FirstList + static_cast<GLuint>(i));
      GL.glPopMatrix();
    }
    GL.glDisable(GL_TEXTURE_2D);
  }

private:
  TRawMaterial m_Material{};
  GLuint m_Texture = 0;
  GLuint m_FirstList = 0;
  std::vector<TMatrix4> m_Matrices;
  std::vector<TVector3> m_Places;
};

// Ends as the engine's frame does: a flush and a buffer swap.
void RawFrame(TRawTitle &title, TRawCubes &cubes, long frame, HDC dc, TFrameTimes &times) {
  const auto start = Clock::now();
  cubes.Move(frame);
  const auto moved = Clock::now();
  title.Draw();
  cubes.Draw();
  GL.glFlush();
  SwapBuffers(dc);
  const auto submitted = Clock::now();
  GL.glFinish();
  const auto end = Clock::now();
  times.Update += moved - start;
  times.Submit += submitted - moved;
  times.Total += end - moved;
}

// The raw loop draws in the viewer's own context, which the engine no longer uses once it runs.
void BM_Raw(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  TGLStageViewer &viewer = Title().Viewer();
  TCrateLibrary &crates = Crates();
  viewer.PaintFrame();
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  const TMatrix4 projection = CurrentProjection();
  TRawTitle title(Title().Form());
  title.SetUp(projection, kWidth, kHeight);
  GL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
               static_cast<GLint>(GLTextureMode(crates.Entry().Material().Texture().TextureMode())));
  TRawCubes cubes(count);
  TFrameTimes times;
  long frame = 0;
  for (int i = 0; i < kWarmUpFrames; ++i)
    RawFrame(title, cubes, ++frame, viewer.DC(), times);
  times = {};
  for (auto _ : state) {
    const Clock::duration before = times.Total;
    RawFrame(title, cubes, ++frame, viewer.DC(), times);
    state.SetIterationTime(std::chrono::duration<double>(times.Total - before).count());
  }
  cubes.ReleaseLists();
  title.ReleaseLists();
  DeactivateRenderingContext();
  Report(state, times);
}

constexpr int kFrames = 60;

BENCHMARK(BM_Cubes)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(kFrames)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Proxies)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(kFrames)->UseManualTime()->Unit(
    benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return RunInProgramFolder("moving_cubes_bench", argc, argv, [] { s_Title.reset(); });
}

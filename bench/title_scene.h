// The program's title scene for benchmarks: the scene itself, played to the end of the fly-in
// off-screen, and the same frame drawn with plain OpenGL calls into the engine's glyph lists and
// floor texture (a hand-written loop doing the same work), and the main of their benchmarks.
#pragma once

#include "app/main_window.h"
#include "app/virtual_clock.h"
#include "materials/face_properties.h"
#include "objects/cube.h"
#include "objects/font_manager.h"
#include "objects/mesh.h"
#include "objects/space_text.h"
#include "opengl/entry_points.h"
#include "platform/exception.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage.h"
#include "scene/stage_viewer.h"
#include "window/application.h"
#include "window/timer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// Ticks of the fly-in: 19 + 10 + 10 + 19, after which Timer5 orbits.
constexpr int kFlyInTicks = 58;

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

struct TRawMaterial {
  TVector4 Emission, Ambient, Diffuse, Specular;
  float Shininess;
};

inline TRawMaterial FrontMaterial(TGLCustomSceneObject &object) {
  const TGLFaceProperties &front = object.Material().FrontProperties();
  return {front.Emission().ColorVector(), front.Ambient().ColorVector(), front.Diffuse().ColorVector(),
          front.Specular().ColorVector(), static_cast<float>(front.Shininess())};
}

inline void SendMaterial(const TRawMaterial &m) {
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

inline TMatrix4 CurrentProjection() {
  TMatrix4 projection{};
  GL.glGetFloatv(GL_PROJECTION_MATRIX, projection[0].data());
  return projection;
}

// The main of a benchmark of the title. The program reads its floor picture relative to the
// folder it runs in: enters the folder given after the benchmark options (by default the
// build's program folder), or says why it cannot and returns 2. Runs the benchmarks on
// llvmpipe unless GALLIUM_DRIVER says otherwise; tearDown frees what they kept before the
// library shuts down.
inline int RunInProgramFolder(const char *benchmark, int argc, char **argv, void (*tearDown)()) {
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  benchmark::Initialize(&argc, argv);
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [--benchmark_...] [PROGRAM_FOLDER]\n", benchmark);
    return 2;
  }
  const char *folder = argc == 2 ? argv[1] : TITLEFLY_PROGRAM_DIR;
  if (chdir(folder) != 0 || access("files/1.bmp", R_OK) != 0) {
    std::fprintf(stderr, "%s: no files/1.bmp in '%s'\n", benchmark, folder);
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  tearDown();
  benchmark::Shutdown();
  return 0;
}

// The viewer in a real window on a real display: paints coalesce into frames, the viewport
// follows the form's size, a recreated window gets a new context and a rebuilt scene, and
// components destroyed while others point at them leave nothing dangling.
#include "opengl/entry_points.h"
#include "opengl/rendering_context.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage.h"
#include "scene/stage_object.h"
#include "scene/stage_viewer.h"
#include "window/application.h"
#include "window/form.h"
#include "window/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

// Last: Xlib's macros (None, Status...) clash with names in the headers above.
#include <FL/Fl.H>
#include <FL/x.H>

namespace {

// A drawable that counts how often its geometry is emitted (list compilations) and how often
// it is drawn (passes).
class CountingObject : public TGLStageObject {
public:
  using TGLStageObject::TGLStageObject;

  void EmitGeometry(TRenderContextInfo &) override {
    ++m_Emitted;
    GL.glBegin(GL_TRIANGLES);
    GL.glVertex3f(0, 0, 0);
    GL.glVertex3f(0.1f, 0, 0);
    GL.glVertex3f(0, 0.1f, 0);
    GL.glEnd();
  }
  void DrawContents(TRenderContextInfo &rci) override {
    ++m_Drawn;
    TGLStageObject::DrawContents(rci);
  }

  int Emitted() const { return m_Emitted; }
  int Drawn() const { return m_Drawn; }

private:
  int m_Emitted = 0;
  int m_Drawn = 0;
};

std::array<GLint, 4> ContextViewport(TGLStageViewer &viewer) {
  std::array<GLint, 4> viewport{};
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  GL.glGetIntegerv(GL_VIEWPORT, viewport.data());
  DeactivateRenderingContext();
  return viewport;
}

std::array<int, 4> ViewerViewport(const TGLStageViewer &viewer) {
  const auto &v = viewer.ViewPort();
  return {v[0], v[1], v[2], v[3]};
}

// A form with a menu bar, and below it a full-client viewer showing a scene of a few
// counting objects and one light through a camera.
class ViewerOnDisplay : public ::testing::Test {
protected:
  static constexpr int kObjects = 8;
  static constexpr int kMenuBarHeight = 25;

  void SetUp() override {
    m_App.Initialize();
    m_Form = std::make_unique<TForm>(nullptr);
    m_Form->SetBounds(10, 10, 320, 240);
    auto *menu = m_Form->CreateComponent<TMainMenu>();
    auto *item = m_Form->CreateComponent<TMenuItem>();
    item->SetCaption("&About");
    menu->Items().Add(item);
    m_Form->SetMenu(menu);

    m_Stage = m_Form->CreateComponent<TGLStage>();
    m_Camera = m_Form->CreateComponent<TGLCamera>();
    m_Stage->CamerasRoot().AttachChild(m_Camera);
    m_Camera->Position().SetPointXYZ(0, 0, 5);
    for (int i = 0; i < kObjects; ++i)
      m_Objects.push_back(m_Stage->ObjectsRoot().CreateChild<CountingObject>());
    m_Light = m_Stage->ObjectsRoot().CreateChild<TGLLightSource>();
    m_Light->Position().SetPointXYZ(0, 0, 10);

    m_Viewer = m_Form->CreateComponent<TGLStageViewer>();
    m_Viewer->SetCamera(m_Camera);
    m_Viewer->SetMonitor(true);
    m_Viewer->DisplayOptions().SetFullScreen(true);
    m_Viewer->AfterRender = [this](TPersistent *) { ++m_Paints; };
    m_Viewer->Loaded();
    ASSERT_TRUE(m_Viewer->OpenGLAvailable());
    m_Form->Show();
    Settle();
    ASSERT_NE(m_Viewer->RenderingContext(), HGLRC{});
    ASSERT_GE(m_Paints, 1);
  }

  void TearDown() override { m_Form.reset(); }

  // Handles events until the first frame has been painted, the server has nothing more
  // for us and nothing waits to be painted.
  void Settle() {
    for (;;) {
      XSync(fl_display, False);
      m_App.ProcessMessages();
      if (m_Paints > 0 && XPending(fl_display) == 0 && !Fl::damage() && !m_Viewer->InvalidatePending())
        return;
    }
  }

  int Drawn(int index) const { return m_Objects[static_cast<std::size_t>(index)]->Drawn(); }

  TApplication m_App;
  std::unique_ptr<TForm> m_Form;
  TGLStage *m_Stage = nullptr;
  TGLCamera *m_Camera = nullptr;
  TGLLightSource *m_Light = nullptr;
  TGLStageViewer *m_Viewer = nullptr;
  std::vector<CountingObject *> m_Objects;
  int m_Paints = 0;
};

TEST_F(ViewerOnDisplay, TenSceneChangesBetweenTwoPaintsGiveOnePaintAndOneFrame) {
  const int paints = m_Paints;
  const int frames = m_Viewer->FrameCount();
  const int drawn = Drawn(0);
  ASSERT_EQ(m_Stage->Viewers(), std::vector<TGLStageViewer *>{m_Viewer});

  for (int i = 0; i < kObjects; ++i)
    m_Objects[static_cast<std::size_t>(i)]->Position().SetX(0.1f * static_cast<float>(i + 1));
  m_Light->Diffuse().SetColorVector({1, 0.5f, 0.25f, 1});
  m_Objects[0]->Position().SetY(0.5f);
  EXPECT_TRUE(m_Viewer->InvalidatePending());

  m_App.ProcessMessages();
  EXPECT_EQ(m_Paints - paints, 1);
  EXPECT_EQ(m_Viewer->FrameCount() - frames, 1);
  EXPECT_EQ(Drawn(0) - drawn, 1);
  EXPECT_FALSE(m_Viewer->InvalidatePending());

  // Nothing more was asked for, so nothing more is painted.
  XSync(fl_display, False);
  m_App.ProcessMessages();
  EXPECT_EQ(m_Paints - paints, 1);
  EXPECT_EQ(m_Viewer->FrameCount() - frames, 1);
}

TEST_F(ViewerOnDisplay, ViewportFollowsTheFormsClientArea) {
  const std::array<int, 4> initial = {0, 0, 320, 240 - kMenuBarHeight};
  EXPECT_EQ(ViewerViewport(*m_Viewer), initial);
  EXPECT_EQ((std::array<int, 4>{m_Viewer->Left(), m_Viewer->Top(), m_Viewer->Width(), m_Viewer->Height()}),
            (std::array<int, 4>{0, 0, 320, 240 - kMenuBarHeight}));

  struct Case {
    int width, height;
    std::array<int, 4> viewport;
  };
  const Case cases[] = {
      {400, 300, {0, 0, 400, 300 - kMenuBarHeight}},
      {200, 100, {0, 0, 200, 100 - kMenuBarHeight}},
      // Only the menu bar is left: the client area has no height, the viewport keeps one row.
      {200, kMenuBarHeight, {0, 0, 200, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    m_Form->SetBounds(10, 10, c.width, c.height);
    Settle();
    EXPECT_EQ(m_Viewer->Width(), c.width);
    EXPECT_EQ(m_Viewer->Height(), c.height - kMenuBarHeight);
    EXPECT_EQ(ViewerViewport(*m_Viewer), c.viewport);
    const std::array<GLint, 4> expected = {c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]};
    EXPECT_EQ(ContextViewport(*m_Viewer), expected);
  }
}

TEST_F(ViewerOnDisplay, RecreateMakesANewContextAndRebuildsEveryList) {
  const HGLRC old = m_Viewer->RenderingContext();
  std::vector<int> emitted;
  for (CountingObject *object : m_Objects) {
    EXPECT_EQ(object->Emitted(), 1) << "one compilation for all the frames so far";
    emitted.push_back(object->Emitted());
  }

  m_Viewer->Recreate();
  EXPECT_NE(m_Viewer->RenderingContext(), HGLRC{});
  EXPECT_NE(m_Viewer->RenderingContext(), old);
  EXPECT_TRUE(m_Stage->Viewers().empty()) << "the scene forgets the viewer with its old window";

  m_Viewer->Invalidate();
  const int paints = m_Paints;
  Settle();
  ASSERT_GT(m_Paints, paints);
  EXPECT_EQ(m_Stage->Viewers(), std::vector<TGLStageViewer *>{m_Viewer});
  EXPECT_EQ(m_Stage->SharedContext(), m_Viewer->RenderingContext());
  ActivateRenderingContext(m_Viewer->DC(), m_Viewer->RenderingContext());
  for (std::size_t i = 0; i < m_Objects.size(); ++i) {
    EXPECT_EQ(m_Objects[i]->Emitted(), emitted[i] + 1) << "object " << i;
    EXPECT_TRUE(GL.glIsList(m_Objects[i]->ListId())) << "object " << i;
  }
  DeactivateRenderingContext();
}

// Each referenced component destroyed first; what pointed at it forgets it and the next
// change and paint work. The sanitizer build sees any use of the freed component.
TEST_F(ViewerOnDisplay, DestroyingTheCameraMakesTheSceneForgetTheViewer) {
  m_Form->DestroyComponent(m_Camera);
  EXPECT_EQ(m_Viewer->Camera(), nullptr);
  EXPECT_TRUE(m_Stage->Viewers().empty());
  EXPECT_EQ(m_Stage->SharedContext(), HGLRC{});
  const int paints = m_Paints;
  m_Viewer->Invalidate();
  Settle();
  EXPECT_GT(m_Paints, paints) << "the viewer still paints its background";

  // The viewer's context and then the viewer go; the scene reaches for neither.
  m_Viewer->Recreate();
  m_Form->DestroyComponent(m_Viewer);
  m_Viewer = nullptr;
  m_Objects[0]->Position().SetX(1);
  m_Stage->ObjectsRoot().DestroyComponent(m_Objects[1]);
}

TEST_F(ViewerOnDisplay, DestroyingALightEmptiesItsSlot) {
  // The light itself, or a node with a light below it.
  auto *holder = m_Stage->ObjectsRoot().CreateChild<CountingObject>();
  auto *nested = holder->CreateChild<TGLLightSource>();
  ASSERT_EQ(m_Stage->Lights()[0], m_Light);
  ASSERT_EQ(m_Stage->Lights()[1], nested);

  m_Stage->ObjectsRoot().DestroyComponent(m_Light);
  EXPECT_EQ(m_Stage->Lights()[0], nullptr);
  m_Stage->ObjectsRoot().DestroyComponent(holder);
  EXPECT_EQ(m_Stage->Lights()[1], nullptr);

  const int paints = m_Paints;
  m_Objects[0]->Position().SetX(1);
  Settle();
  EXPECT_GT(m_Paints, paints);
}

TEST_F(ViewerOnDisplay, FreeingChildrenEmptiesTheSlotsOfTheirLights) {
  auto *holder = m_Stage->ObjectsRoot().CreateChild<CountingObject>();
  auto *light = holder->CreateChild<TGLLightSource>();
  ASSERT_EQ(m_Stage->Lights()[1], light);
  holder->FreeAllChildren();
  EXPECT_EQ(m_Stage->Lights()[1], nullptr);
  const int paints = m_Paints;
  m_Objects[0]->Position().SetX(1);
  Settle();
  EXPECT_GT(m_Paints, paints);
}

TEST_F(ViewerOnDisplay, DestroyingTheViewerRemovesItFromTheScene) {
  m_Form->DestroyComponent(m_Viewer);
  m_Viewer = nullptr;
  EXPECT_TRUE(m_Stage->Viewers().empty());
  EXPECT_EQ(m_Stage->CurrentViewer(), nullptr);
  EXPECT_EQ(m_Stage->SharedContext(), HGLRC{});
  // A change signals the scene, which must not reach the destroyed viewer.
  m_Objects[0]->Position().SetX(1);
  m_Stage->ObjectsRoot().DestroyComponent(m_Objects[1]);
  XSync(fl_display, False);
  m_App.ProcessMessages();
}

// The window-manager requests a client sends to the root window: (window, state asked for).
std::vector<std::pair<Window, Atom>> StateRequests(Display *watcher) {
  std::vector<std::pair<Window, Atom>> requests;
  XSync(watcher, False);
  const Atom state = XInternAtom(watcher, "_NET_WM_STATE", False);
  while (XPending(watcher) > 0) {
    XEvent event;
    XNextEvent(watcher, &event);
    if (event.type == ClientMessage && event.xclient.message_type == state && event.xclient.data.l[0] == 1)
      requests.emplace_back(event.xclient.window, static_cast<Atom>(event.xclient.data.l[1]));
  }
  return requests;
}

// X has no top-most child windows: woStayOnTop asks the window manager to keep the viewer's
// top-level window above others (the form's, or the viewer's own as a desktop window), and
// woDesktop makes the viewer a top-level window of its own. No window manager runs here, so
// the test stands in for one and reads the requests sent to the root window.
TEST_F(ViewerOnDisplay, WindowAttributesActThroughTheWindowManager) {
  Display *watcher = XOpenDisplay(nullptr);
  ASSERT_NE(watcher, nullptr);
  XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
  XSync(watcher, False);
  const Atom above = XInternAtom(watcher, "_NET_WM_STATE_ABOVE", False);

  struct Case {
    const char *name;
    TWindowAttributes attributes;
    bool ownTopLevel;
    bool asksAbove;
  };
  using enum TWindowAttribute;
  for (const Case &c :
       {Case{"on top in its form", {woStayOnTop}, false, true}, Case{"a desktop window", {woDesktop}, true, false},
        Case{"a desktop window on top", {woDesktop, woStayOnTop}, true, true}}) {
    SCOPED_TRACE(c.name);
    auto *viewer = m_Form->CreateComponent<TGLStageViewer>();
    viewer->SetBounds(20, 30, 123, 77);
    viewer->DisplayOptions().SetWindowAttributes(c.attributes);
    viewer->SetCamera(m_Camera);
    viewer->Loaded();
    XSync(fl_display, False);
    m_App.ProcessMessages();
    XSync(fl_display, False);

    // Among the top-level windows: the viewer's own (123 x 77) when it is one, and the form's.
    Window viewerWindow = 0, formWindow = 0;
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
      if (w->w() == 123 && w->h() == 77)
        viewerWindow = fl_xid(w);
      else if (w->parent() == nullptr)
        formWindow = fl_xid(w);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (viewerWindow) {
      XQueryTree(fl_display, viewerWindow, &root, &parent, &children, &count);
      XFree(children);
    }
    EXPECT_EQ(viewerWindow != 0 && parent == root, c.ownTopLevel);
    const std::vector<std::pair<Window, Atom>> requests = StateRequests(watcher);
    if (c.asksAbove) {
      const Window topLevel = c.ownTopLevel ? viewerWindow : formWindow;
      EXPECT_EQ(requests, (std::vector<std::pair<Window, Atom>>{{topLevel, above}}));
    } else {
      EXPECT_TRUE(requests.empty());
    }
    ASSERT_NE(viewer->RenderingContext(), HGLRC{});
    m_Form->DestroyComponent(viewer);
  }
  XCloseDisplay(watcher);
}

// A desktop window's parent is the desktop: shown maximized, it covers the whole screen (no
// window manager keeps a part of it here), whatever its own bounds.
TEST_F(ViewerOnDisplay, AFullScreenDesktopViewerCoversTheScreen) {
  std::vector<Fl_Window *> before;
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
    before.push_back(w);
  auto *viewer = m_Form->CreateComponent<TGLStageViewer>();
  viewer->SetBounds(20, 30, 123, 77);
  viewer->DisplayOptions().SetWindowAttributes({TWindowAttribute::woDesktop});
  viewer->DisplayOptions().SetFullScreen(true);
  viewer->SetCamera(m_Camera);
  viewer->Loaded();
  XSync(fl_display, False);
  m_App.ProcessMessages();
  XSync(fl_display, False);

  Window viewerWindow = 0;
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->parent() == nullptr && std::find(before.begin(), before.end(), w) == before.end())
      viewerWindow = fl_xid(w);
  ASSERT_NE(viewerWindow, 0u) << "the viewer has a top-level window of its own";
  XWindowAttributes attributes{};
  XGetWindowAttributes(fl_display, viewerWindow, &attributes);
  const std::array<int, 4> screen = {0, 0, DisplayWidth(fl_display, fl_screen), DisplayHeight(fl_display, fl_screen)};
  EXPECT_EQ((std::array<int, 4>{attributes.x, attributes.y, attributes.width, attributes.height}), screen);
  EXPECT_EQ((std::array<int, 4>{viewer->Left(), viewer->Top(), viewer->Width(), viewer->Height()}), screen);
  m_Form->DestroyComponent(viewer);
}

TEST_F(ViewerOnDisplay, DestroyingTheSceneClearsTheViewersCamera) {
  m_Form->DestroyComponent(m_Stage);
  EXPECT_EQ(m_Viewer->Camera(), nullptr);
  const int paints = m_Paints;
  m_Viewer->Invalidate();
  Settle();
  EXPECT_GT(m_Paints, paints);
}

} // namespace

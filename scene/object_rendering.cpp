// How a node draws itself and its subtree during a rendering pass: the transform bracket, the
// display list compiled once and replayed until the structure changes, effects, and the
// children in their sorted order.
#include "scene/base_scene_object.h"

#include "geometry/gl_state_cache.h"
#include "geometry/vector_lists.h"
#include "opengl/entry_points.h"
#include "opengl/opengl_error.h"
#include "opengl/rendering_context.h"
#include "platform/exception.h"
#include "scene/behaviours.h"
#include "scene/camera.h"
#include "scene/stage.h"

#include <optional>
#include <vector>

namespace {

constexpr const char *Unit = "GLStage";

} // namespace

void TGLBaseSceneObject::Render(TRenderContextInfo &rci) {
  // An invisible node skips its whole subtree and keeps chStructure set, so its list is compiled
  // when it is next drawn.
  if (!m_Visible)
    return;
  EnterTransform(rci);
  if (m_ShowAxes && rci.Camera)
    DrawAxisLines(0xCCCC, rci.Camera->DepthOfView());
  if (!m_Effects || m_Effects->Count() == 0) {
    DrawContents(rci);
  } else {
    GL.glPushMatrix();
    // The pre-effects run inside their own pushed matrix, so whatever they multiply in cannot move
    // the contents drawn next.
    m_Effects->RenderPreEffects(rci.Viewer, rci);
    GL.glPopMatrix();
    GL.glPushMatrix();
    DrawContents(rci);
    m_Effects->RenderPostEffects(rci.Viewer, rci);
    GL.glPopMatrix();
  }
  LeaveTransform(rci);
  // From here on, ListHandle replays the compiled list until something marks the structure changed
  // again.
  m_Changes.Exclude(TChange::chStructure);
}

void TGLBaseSceneObject::EnterTransform(TRenderContextInfo &) {
  GL.glPushMatrix();
  GL.glMultMatrixf(m_LocalMatrix[0].data());
}

void TGLBaseSceneObject::LeaveTransform(TRenderContextInfo &) { GL.glPopMatrix(); }

void TGLBaseSceneObject::EmitGeometry(TRenderContextInfo &) {}

void TGLBaseSceneObject::DrawGeometry(TRenderContextInfo &rci) {
  // dfImmediate emits the geometry every frame; otherwise the list from ListHandle is replayed.
  if (m_DrawFlags.Contains(TDrawFlag::dfImmediate))
    EmitGeometry(rci);
  else
    GL.glCallList(ListHandle(rci));
  // Right after the geometry, so that neither the children nor whatever follows a proxy that
  // drew this node trusts shadows the geometry's own OpenGL calls made stale.
  if (m_DrawFlags.Contains(TDrawFlag::dfResetCaches)) {
    ResetPolygonModeCache();
    ResetMaterialCache();
  }
}

void TGLBaseSceneObject::DrawContents(TRenderContextInfo &rci) {
  DrawGeometry(rci);
  if (!m_Children.empty())
    DrawChildren(0, ChildCount() - 1, rci);
}

unsigned TGLBaseSceneObject::ListHandle(TRenderContextInfo &rci) {
  if (!m_Changes.Contains(TChange::chStructure))
    return m_ListId;
  // The list name is generated once and reused, and later structure changes recompile into the
  // same name. A zero from glGenLists raises an error.
  if (m_ListId == 0) {
    m_ListId = GL.glGenLists(1);
    if (m_ListId == 0)
      throw AssertionFailure("Handle=0 for " + ClassName(), Unit, 1723);
  }
  GL.glNewList(m_ListId, GL_COMPILE);
  // If EmitGeometry throws, glEndList still closes the list, so the context is not left in compile
  // mode.
  try {
    EmitGeometry(rci);
  } catch (...) {
    GL.glEndList();
    throw;
  }
  GL.glEndList();
  return m_ListId;
}

void TGLBaseSceneObject::DrawChildren(int first, int last, TRenderContextInfo &rci) {
  // A single child renders without touching rci.ObjectsSorting, and an empty range (first > last)
  // renders nothing.
  if (first == last) {
    m_Children[static_cast<std::size_t>(first)]->Render(rci);
    return;
  }
  if (first > last)
    return;
  // The node's own sorting mode applies only to this call; osInherited keeps the caller's mode.
  // The saved mode is restored on every exit, the assertion included.
  const TGLObjectsSorting saved = rci.ObjectsSorting;
  if (m_ObjectsSorting != TGLObjectsSorting::osInherited)
    rci.ObjectsSorting = m_ObjectsSorting;
  switch (rci.ObjectsSorting) {
  case TGLObjectsSorting::osNone:
    for (int i = first; i <= last; ++i)
      m_Children[static_cast<std::size_t>(i)]->Render(rci);
    break;
  case TGLObjectsSorting::osRenderBlendedLast: RenderSorted(first, last, rci, true); break;
  case TGLObjectsSorting::osRenderFarthestFirst: RenderSorted(first, last, rci, false); break;
  default: rci.ObjectsSorting = saved; throw AssertionFailure("Assertion failure", Unit, 2837);
  }
  rci.ObjectsSorting = saved;
}

// With opaqueAtOnce, non-blended children render at once in list order. The remaining visible
// children are ordered by SortParallel on their squared eye distance and drawn in the reverse of
// that order.
void TGLBaseSceneObject::RenderSorted(int first, int last, TRenderContextInfo &rci, bool opaqueAtOnce) {
  TSingleList distances;
  std::vector<TGLBaseSceneObject *> sorted;
  const TVector4 &eye = rci.EyePosition;
  for (int i = first; i <= last; ++i) {
    TGLBaseSceneObject &child = *m_Children[static_cast<std::size_t>(i)];
    // Children rendered here are not checked for visibility, because Render checks it itself.
    if (opaqueAtOnce && !child.IsBlended()) {
      child.Render(rci);
      continue;
    }
    if (!child.Visible())
      continue;
    const TVector4 p = child.ReferencePoint();
    // Example: reference point (3,4,0) with the eye at the origin gives 9+16+0 = 25. The
    // differences are formed in long double and the sum is stored as float; no square root is
    // needed for ordering.
    const long double dx = static_cast<long double>(p[0]) - eye[0];
    const long double dy = static_cast<long double>(p[1]) - eye[1];
    const long double dz = static_cast<long double>(p[2]) - eye[2];
    distances.Add(static_cast<float>(dx * dx + dy * dy + dz * dz));
    sorted.push_back(&child);
  }
  // Sorting needs at least two entries.
  if (sorted.size() >= 2)
    SortParallel(0, distances.Count() - 1, distances, sorted);
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
    (*it)->Render(rci);
}

void TGLBaseSceneObject::ReleaseHandles(bool glContextLost) {
  if (m_ListId == 0)
    return;
  if (!glContextLost) {
    // Deleting a list needs a current context.
    Assert(ActiveDC() != HDC{}, "Assertion failure", Unit, 1762);
    // Clears any pending error so that RaiseOnGLError reports only an error from the deletion.
    GL.glGetError();
    GL.glDeleteLists(m_ListId, 1);
    RaiseOnGLError();
  }
  // With a lost context the name is simply forgotten, without calling OpenGL.
  m_ListId = 0;
}

void TGLBaseSceneObject::ReleaseHandlesDeep(TGLBaseSceneObject &node, bool glContextLost) {
  // The scene's context is activated only when no context is current, the context is not lost, and
  // the node belongs to a scene.
  std::optional<TContextActivation> activation =
      !glContextLost && ActiveDC() == HDC{} && node.m_Scene ? node.m_Scene->ActivateContext() : std::nullopt;
  // Marking chStructure makes a node compile a fresh list the next time it is drawn.
  node.m_Changes.Include(TChange::chStructure);
  for (const auto &child : node.m_Children)
    ReleaseHandlesDeep(*child, glContextLost);
  // Children release their handles before their parent does.
  node.ReleaseHandles(glContextLost);
  if (activation)
    activation->Close();
}

// Draws each axis as two stippled, smoothed, blended line halves from the origin, at full
// intensity on the positive side and half intensity on the negative side. Example: length 100
// gives an X line to (100,0,0) in red 1.0 and one to (-100,0,0) in red 0.5. glPopAttrib restores
// the enable, lighting and line state.
void TGLBaseSceneObject::DrawAxisLines(unsigned short pattern, float length) {
  GL.glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
  GL.glDisable(GL_LIGHTING);
  GL.glEnable(GL_LINE_STIPPLE);
  GL.glEnable(GL_LINE_SMOOTH);
  GL.glEnable(GL_BLEND);
  GL.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  GL.glLineWidth(1.0f);
  GL.glLineStipple(1, pattern);
  GL.glBegin(GL_LINES);
  for (int axis = 0; axis < 3; ++axis) {
    for (const float side : {-1.0f, 1.0f}) {
      float color[3] = {0, 0, 0};
      color[axis] = side < 0 ? 0.5f : 1.0f;
      float end[3] = {0, 0, 0};
      end[axis] = side * length;
      GL.glColor3f(color[0], color[1], color[2]);
      GL.glVertex3f(0, 0, 0);
      GL.glVertex3f(end[0], end[1], end[2]);
    }
  }
  GL.glEnd();
  GL.glPopAttrib();
}

#include "objects/glyph_tessellator.h"

#include "opengl/opengl_error.h"

#include <deque>
#include <exception>

namespace {

// What the callbacks share during one outline. They are called from C code, so they never
// throw: a failure is kept here and raised once GLU has returned.
struct TTessellation {
  std::vector<TVector2> *Triangles = nullptr;
  // Vertices GLU makes where contours cross. A deque never moves what it holds, so the
  // addresses handed to GLU stay valid until the outline is finished.
  std::deque<TVector2> Combined;
  GLenum Error = 0;
  std::exception_ptr Failure;
};

// Registering an edge-flag callback makes GLU emit separate triangles only (no fans, no
// strips), so every three vertices are one triangle.
void TessEdgeFlag(GLboolean, void *) {}

void TessVertex(void *vertex, void *polygon) {
  auto *tessellation = static_cast<TTessellation *>(polygon);
  // GLU hands back a vertex without data only after a failed combine it has already reported.
  if (!vertex || tessellation->Failure)
    return;
  try {
    tessellation->Triangles->push_back(*static_cast<const TVector2 *>(vertex));
  } catch (...) {
    tessellation->Failure = std::current_exception();
  }
}

void TessCombine(GLdouble coords[3], void *[4], GLfloat[4], void **out, void *polygon) {
  auto *tessellation = static_cast<TTessellation *>(polygon);
  *out = nullptr;
  try {
    TVector2 &slot =
        tessellation->Combined.emplace_back(TVector2{static_cast<float>(coords[0]), static_cast<float>(coords[1])});
    *out = &slot;
  } catch (...) {
    if (!tessellation->Failure)
      tessellation->Failure = std::current_exception();
  }
}

void TessError(GLenum error, void *polygon) {
  auto *tessellation = static_cast<TTessellation *>(polygon);
  if (tessellation->Error == 0)
    tessellation->Error = error;
}

template <class F> _GLUfuncptr Callback(F *function) { return reinterpret_cast<_GLUfuncptr>(function); }

} // namespace

TGlyphTessellator::TGlyphTessellator() : m_Tess(GL.gluNewTess ? GL.gluNewTess() : nullptr) {
  if (!m_Tess)
    throw EOpenGLError("Cannot create a GLU tessellator");
  GL.gluTessCallback(m_Tess, GLU_TESS_EDGE_FLAG_DATA, Callback(&TessEdgeFlag));
  GL.gluTessCallback(m_Tess, GLU_TESS_VERTEX_DATA, Callback(&TessVertex));
  GL.gluTessCallback(m_Tess, GLU_TESS_COMBINE_DATA, Callback(&TessCombine));
  GL.gluTessCallback(m_Tess, GLU_TESS_ERROR_DATA, Callback(&TessError));
  // Outlines lie in the xy plane; with the normal given, triangles come out counter-clockwise
  // seen from +z whatever the direction of the contours.
  GL.gluTessNormal(m_Tess, 0, 0, 1);
}

TGlyphTessellator::~TGlyphTessellator() { GL.gluDeleteTess(m_Tess); }

std::optional<std::vector<TVector2>> TGlyphTessellator::Triangulate(const TGlyphOutline &outline) {
  std::vector<TVector2> triangles;
  if (outline.Contours.empty())
    return triangles;
  std::size_t total = 0;
  for (const TGlyphContour &contour : outline.Contours)
    total += contour.size();
  if (total > static_cast<std::size_t>(MaxGlyphOutlinePoints))
    return std::nullopt;
  // Every point first, so that the addresses given to GLU as vertex data stay put.
  std::vector<TVector2> points;
  for (const TGlyphContour &contour : outline.Contours)
    for (const TGlyphPoint &point : contour)
      points.push_back({static_cast<float>(point.X), static_cast<float>(point.Y)});

  GL.gluTessProperty(m_Tess, GLU_TESS_WINDING_RULE,
                     outline.FillRule == TGlyphFillRule::gfrEvenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
  TTessellation tessellation;
  tessellation.Triangles = &triangles;
  GL.gluTessBeginPolygon(m_Tess, &tessellation);
  std::size_t next = 0;
  for (const TGlyphContour &contour : outline.Contours) {
    GL.gluTessBeginContour(m_Tess);
    for (const TGlyphPoint &point : contour) {
      // GLU copies the position; the data pointer must stay valid until the polygon ends.
      GLdouble position[3] = {point.X, point.Y, 0};
      GL.gluTessVertex(m_Tess, position, &points[next++]);
    }
    GL.gluTessEndContour(m_Tess);
  }
  GL.gluTessEndPolygon(m_Tess);

  if (tessellation.Failure)
    std::rethrow_exception(tessellation.Failure);
  if (tessellation.Error != 0)
    return std::nullopt;
  return triangles;
}

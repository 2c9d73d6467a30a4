/*
 * Provides the fixed geometry of a wire cube and a regular dodecahedron and draws both with
 * immediate-mode OpenGL. The cube's twelve edges are computed on each call from its size. The
 * dodecahedron's corners and faces are static tables returned by reference, and face normals are
 * derived from them on demand. The cube drawing pushes and pops the attribute groups it changes,
 * and the dodecahedron drawing keeps its scale inside a pushed matrix.
 */
#include "objects/shared_shapes.h"

#include "geometry/vector_math.h"
#include "opengl/entry_points.h"

namespace {

// The ring corners (±P, 0, ±Q) and their rotations lie at √(P² + Q²) ≈ √(2.618 + 0.382) = √3 from
// the origin, the same as the cube corners (±1, ±1, ±1), so all twenty share one sphere; Q is P −
// 1.
constexpr float P = 1.618034f;
constexpr float Q = 0.618034f;

} // namespace

// h is half the side, so a size of 2 puts the corners at ±1. The strip joins 10 corners with 9
// edges and Lines adds 3 pairs, 12 edges in all.
TWireCubeEdges WireCubeEdges(float size) {
  const float h = size * 0.5f;
  const float n = -h;
  return {{{{h, n, n}, {h, h, n}, {h, h, h}, {h, n, h}, {h, n, n}, {n, n, n}, {n, n, h}, {n, h, h}, {n, h, n}, {h, h, n}}},
          {{{h, h, h}, {n, h, h}, {n, n, n}, {n, h, n}, {h, n, h}, {n, n, h}}}};
}

const std::array<TVector3, 20> &DodecahedronVertices() {
  static constexpr std::array<TVector3, 20> vertices{{{-P, 0, Q},  {-P, 0, -Q},  {P, 0, -Q},   {P, 0, Q},   {Q, -P, 0},
                                                      {-Q, -P, 0}, {-Q, P, 0},   {Q, P, 0},    {0, Q, -P},  {0, -Q, -P},
                                                      {0, -Q, P},  {0, Q, P},    {-1, -1, 1},  {-1, -1, -1}, {1, -1, -1},
                                                      {1, -1, 1},  {-1, 1, 1},   {-1, 1, -1},  {1, 1, -1},  {1, 1, 1}}};
  return vertices;
}

const std::array<std::array<int, 5>, 12> &DodecahedronFaces() {
  static constexpr std::array<std::array<int, 5>, 12> faces{{{0, 12, 10, 11, 16},
                                                             {1, 17, 8, 9, 13},
                                                             {2, 14, 9, 8, 18},
                                                             {3, 19, 11, 10, 15},
                                                             {4, 14, 2, 3, 15},
                                                             {5, 12, 0, 1, 13},
                                                             {6, 17, 1, 0, 16},
                                                             {7, 19, 3, 2, 18},
                                                             {8, 17, 6, 7, 18},
                                                             {9, 14, 4, 5, 13},
                                                             {10, 12, 5, 4, 15},
                                                             {11, 19, 7, 6, 16}}};
  return faces;
}

TVector3 DodecahedronFaceNormal(int face) {
  const auto &v = DodecahedronVertices();
  const auto &f = DodecahedronFaces()[static_cast<std::size_t>(face)];
  // Crossing the two edges that leave corner f[1] gives a vector pointing outward for a
  // counter-clockwise face; face must be 0 to 11.
  TVector3 normal = Cross3(Sub3(v[f[2]], v[f[1]]), Sub3(v[f[0]], v[f[1]]));
  Normalize3(normal);
  return normal;
}

void DrawWireCube(bool stippled, float r, float g, float b, float size) {
  GL.glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  GL.glDisable(GL_LIGHTING);
  GL.glEnable(GL_LINE_SMOOTH);
  if (stippled) {
    GL.glEnable(GL_LINE_STIPPLE);
    GL.glEnable(GL_BLEND);
    GL.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL.glLineStipple(1, 0xCCCC);
  }
  GL.glLineWidth(1.0f);
  GL.glColor3f(r, g, b);
  const TWireCubeEdges edges = WireCubeEdges(size);
  GL.glBegin(GL_LINE_STRIP);
  for (const TVector3 &p : edges.Strip)
    GL.glVertex3fv(p.data());
  GL.glEnd();
  GL.glBegin(GL_LINES);
  for (const TVector3 &p : edges.Lines)
    GL.glVertex3fv(p.data());
  GL.glEnd();
  GL.glPopAttrib();
}

void DrawDodecahedron() {
  const auto &vertices = DodecahedronVertices();
  const auto &faces = DodecahedronFaces();
  GL.glPushMatrix();
  GL.glScalef(0.3f, 0.3f, 0.3f);
  for (int i = 0; i < static_cast<int>(faces.size()); ++i) {
    const TVector3 normal = DodecahedronFaceNormal(i);
    // Each pentagon is a fan from its first corner, three triangles, with one normal for the whole
    // face.
    GL.glBegin(GL_TRIANGLE_FAN);
    GL.glNormal3fv(normal.data());
    for (int index : faces[static_cast<std::size_t>(i)])
      GL.glVertex3fv(vertices[static_cast<std::size_t>(index)].data());
    GL.glEnd();
  }
  GL.glPopMatrix();
}

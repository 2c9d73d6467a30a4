/*
 * Builds the dodecahedron's faces once, from twenty vertices and an index table of twelve
 * pentagons. Draws them as flat-shaded triangle fans at a fixed scale.
 */
#include "objects/dodecahedron.h"

#include "geometry/vector_math.h"
#include "opengl/entry_points.h"

namespace {

std::array<TDodecahedronFace, 12> MakeFaces() {
  constexpr float p = 1.618034f;
  constexpr float q = 0.618034f;
  constexpr TVector3 vertices[20] = {{-p, 0, q},  {-p, 0, -q}, {p, 0, -q},  {p, 0, q},    {q, -p, 0},
                                     {-q, -p, 0}, {-q, p, 0},  {q, p, 0},   {0, q, -p},   {0, -q, -p},
                                     {0, -q, p},  {0, q, p},   {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1},
                                     {1, -1, 1},  {-1, 1, 1},  {-1, 1, -1}, {1, 1, -1},   {1, 1, 1}};
  // Each row lists one face's five vertex indices in winding order.
  constexpr int rows[12][5] = {{0, 12, 10, 11, 16}, {1, 17, 8, 9, 13}, {2, 14, 9, 8, 18},  {3, 19, 11, 10, 15},
                               {4, 14, 2, 3, 15},   {5, 12, 0, 1, 13}, {6, 17, 1, 0, 16},  {7, 19, 3, 2, 18},
                               {8, 17, 6, 7, 18},   {9, 14, 4, 5, 13}, {10, 12, 5, 4, 15}, {11, 19, 7, 6, 16}};
  std::array<TDodecahedronFace, 12> faces{};
  for (int f = 0; f < 12; ++f) {
    const int *row = rows[f];
    // Any three corners of a planar face fix its normal; this uses corners 1, 2 and 0. For face 0
    // the cross product is about (-0.764, 0, 1.236). That points the same way as the face's
    // centre, (-0.724, 0, 1.171), so the normal faces out.
    TVector3 normal = Cross3(Sub3(vertices[row[2]], vertices[row[1]]), Sub3(vertices[row[0]], vertices[row[1]]));
    Normalize3(normal);
    faces[f].Normal = normal;
    for (int i = 0; i < 5; ++i)
      faces[f].Corners[i] = vertices[row[i]];
  }
  return faces;
}

} // namespace

const std::array<TDodecahedronFace, 12> &DodecahedronFaces() {
  // Built on the first call and shared by every later caller.
  static const std::array<TDodecahedronFace, 12> faces = MakeFaces();
  return faces;
}

void DrawDodecahedron() {
  GL.glPushMatrix();
  GL.glScalef(0.3f, 0.3f, 0.3f);
  for (const TDodecahedronFace &face : DodecahedronFaces()) {
    GL.glNormal3fv(face.Normal.data());
    // A convex pentagon is filled correctly by a fan from its first corner.
    GL.glBegin(GL_TRIANGLE_FAN);
    for (const TVector3 &corner : face.Corners)
      GL.glVertex3fv(corner.data());
    GL.glEnd();
  }
  GL.glPopMatrix();
}

void TDodecahedron::EmitGeometry(TRenderContextInfo &) { DrawDodecahedron(); }

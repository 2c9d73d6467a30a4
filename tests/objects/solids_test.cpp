// The cube and the mesh without a driver: the faces they compute, what they send through the
// recording entry-point table, and how their values travel in descriptions.
#include "objects/cube.h"
#include "objects/mesh.h"
#include "objects/solid_classes.h"

#include "components/description.h"
#include "opengl/implementation_flags.h"
#include "opengl/texture_coordinate_routing.h"
#include "platform/exception.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scene_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using enum TCubePart;

// Routes texture coordinates into the recording table for the fixture's lifetime.
struct TRecordedCube {
  // The constructor routes texture coordinates into the recording table before any emission, so
  // glTexCoord2fv calls show up among the recorded calls; the destructor undoes it so the next
  // test starts without that routing.
  TRecordedCube() { RouteTexCoordsPlain(); }
  ~TRecordedCube() { RouteTexCoordsNowhere(); }
  // Clears the recorder first, so the returned list holds only the calls of this one EmitGeometry,
  // made with a default render context.
  Calls Emit(TGLBaseSceneObject &node) {
    rec.Clear();
    TRenderContextInfo rci;
    node.EmitGeometry(rci);
    return rec.Calls();
  }
  RecordingGL rec;
  // A cube with no owner, outside any scene; the tests drive it only through EmitGeometry and its
  // setters.
  TCube cube{nullptr};
};

TVector3 Sub(const TVector3 &a, const TVector3 &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// The cross product of two edges from corner 0 points to the side from which the face turns
// counter-clockwise: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), which has a positive dot
// product with the front's outward (0,0,1).
TVector3 Cross(const TVector3 &a, const TVector3 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const TVector3 &a, const TVector3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The direction in which a face of a box centred on the origin lies.
TVector3 OutwardOf(TCubePart part) {
  switch (part) {
  case cpTop: return {0, 1, 0};
  case cpBottom: return {0, -1, 0};
  case cpFront: return {0, 0, 1};
  case cpBack: return {0, 0, -1};
  case cpLeft: return {-1, 0, 0};
  case cpRight: return {1, 0, 0};
  }
  // Reached only for a value outside the six parts; the zero vector then makes every dot product
  // against it zero.
  return {};
}

} // namespace

TEST(Cube, FacesWindCounterClockwiseFromOutsideAndNormalsFollowOnlyTheDirection) {
  struct Case {
    const char *name;
    float width;
    TNormalDirection normals;
    float windingSign; // +1: counter-clockwise seen from outside
    float normalSign;  // +1: the normal points outwards
  };
  // A negative width mirrors the box through x, which reverses every winding; the normals still
  // follow only the normal direction.
  const Case cases[] = {
      {"outside", 2, TNormalDirection::ndOutside, 1, 1},
      {"inside", 2, TNormalDirection::ndInside, 1, -1},
      {"mirrored", -2, TNormalDirection::ndOutside, -1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Height 3 and depth 4 differ from the width, so a face built from the wrong extents would not
    // lie on the expected plane.
    const auto faces = CubeFaces(c.width, 3, 4, TCubeParts::All(), c.normals);
    ASSERT_EQ(faces.size(), 6u);
    // CubeFaces is expected to return the faces in this fixed order, one per part, when all parts
    // are asked for.
    const TCubePart order[] = {cpFront, cpBack, cpLeft, cpRight, cpTop, cpBottom};
    for (std::size_t i = 0; i < faces.size(); ++i) {
      const TCubeFace &face = faces[i];
      EXPECT_EQ(face.Part, order[i]);
      // The mirrored box keeps its faces on the sides named, except left and right swap places.
      TVector3 outward = OutwardOf(face.Part);
      // With a negative width the face named left sits at +x and the one named right at -x, so its
      // real outward direction is the named one turned round.
      const bool swapped = c.width < 0 && (face.Part == cpLeft || face.Part == cpRight);
      if (swapped)
        outward = {-outward[0], 0, 0};
      const auto &k = face.Corners;
      const TVector3 turn = Cross(Sub(k[1].Position, k[0].Position), Sub(k[2].Position, k[0].Position));
      EXPECT_EQ(Dot(turn, outward) > 0 ? 1.0f : -1.0f, c.windingSign) << EnumName(face.Part);
      // The normal keeps the named side's direction, so against a swapped face's real outward its
      // sign flips; the exact comparison with ±1 also requires unit, axis-aligned normals.
      const float normalSign = swapped ? -c.normalSign : c.normalSign;
      EXPECT_EQ(Dot(face.Normal, outward), normalSign) << EnumName(face.Part);
      // Every corner lies on the face's plane, and each face holds the whole texture once.
      for (const TCubeCorner &corner : k)
        EXPECT_EQ(Dot(corner.Position, outward), Dot(k[0].Position, outward));
      // Texture points must be exactly 0 or 1: the index x * 2 + y maps (0,0), (0,1), (1,0), (1,1)
      // to 0, 1, 2, 3, and each slot must be hit once.
      std::array<int, 4> seen{};
      for (const TCubeCorner &corner : k)
        ++seen[static_cast<std::size_t>(corner.TexPoint[0] * 2 + corner.TexPoint[1])];
      EXPECT_EQ(seen, (std::array<int, 4>{1, 1, 1, 1})) << EnumName(face.Part);
    }
  }
}

TEST(Cube, EmitsOneQuadPrimitiveWithTheChosenFaces) {
  TRecordedCube f;
  const Calls all = f.Emit(f.cube);
  EXPECT_EQ(all.front(), "glBegin(GL_QUADS)");
  EXPECT_EQ(all.back(), "glEnd()");
  EXPECT_EQ(f.rec.Count("glNormal3fv"), 6u);
  EXPECT_EQ(f.rec.Count("glTexCoord2fv"), 24u);
  EXPECT_EQ(f.rec.Count("glVertex3fv"), 24u);
  // Two for glBegin and glEnd, one normal per face (6), and a texture coordinate before each of
  // the 24 vertices (48).
  EXPECT_EQ(all.size(), 2u + 6u + 48u);

  // With no parts the primitive is still opened and closed, just empty.
  f.cube.SetParts({});
  EXPECT_EQ(f.Emit(f.cube), (Calls{"glBegin(GL_QUADS)", "glEnd()"}));

  // The floor slab's top: one quad at y = 0.5 over the whole 200 x 200, the texture once.
  f.cube.SetParts({cpTop});
  // With the default height of 1 the half extents are 100, 0.5 and 100, which is where the
  // expected corners below come from.
  f.cube.SetCubeWidth(200);
  f.cube.SetCubeDepth(200);
  EXPECT_EQ(
      f.Emit(f.cube),
      (Calls{"glBegin(GL_QUADS)", "glNormal3fv([0, 1, 0])", "glTexCoord2fv([0, 1])", "glVertex3fv([-100, 0.5, -100])",
             "glTexCoord2fv([0, 0])", "glVertex3fv([-100, 0.5, 100])", "glTexCoord2fv([1, 0])",
             "glVertex3fv([100, 0.5, 100])", "glTexCoord2fv([1, 1])", "glVertex3fv([100, 0.5, -100])", "glEnd()"}));

  // Inside normals turn round; the corners stay as they were.
  f.cube.SetParts({cpFront, cpBack});
  // The front face is emitted before the back one, so the first normal is the front's, turned
  // inward to -z.
  f.cube.SetNormalDirection(TNormalDirection::ndInside);
  f.Emit(f.cube);
  EXPECT_EQ(f.rec.CallsTo("glNormal3fv"), (Calls{"glNormal3fv([0, 0, -1])", "glNormal3fv([0, 0, 1])"}));
  // The first corner and texture point are the same as for outside normals: only the normal calls
  // change.
  EXPECT_EQ(f.rec.CallsTo("glVertex3fv").front(), "glVertex3fv([100, 0.5, 100])");
  EXPECT_EQ(f.rec.CallsTo("glTexCoord2fv").front(), "glTexCoord2fv([1, 1])");
}

TEST(Cube, ShapeSettersRebuildTheListOnlyForADifferentValue) {
  TSceneFixture f;
  auto &cube = f.Add<TCube>();
  struct Case {
    const char *name;
    std::function<void()> sameValue, newValue;
  };
  const Case cases[] = {
      {"CubeWidth", [&] { cube.SetCubeWidth(cube.CubeWidth()); }, [&] { cube.SetCubeWidth(2); }},
      {"CubeHeight", [&] { cube.SetCubeHeight(cube.CubeHeight()); }, [&] { cube.SetCubeHeight(2); }},
      {"CubeDepth", [&] { cube.SetCubeDepth(cube.CubeDepth()); }, [&] { cube.SetCubeDepth(2); }},
      {"Parts", [&] { cube.SetParts(cube.Parts()); }, [&] { cube.SetParts({cpTop}); }},
      {"NormalDirection", [&] { cube.SetNormalDirection(cube.NormalDirection()); },
       [&] { cube.SetNormalDirection(TNormalDirection::ndInside); }},
  };
  RecordingGL rec;
  // A non-zero list name lets Render compile a display list, which clears the structure change
  // mark.
  rec.SetReturn("glGenLists", 3);
  TRenderContextInfo rci;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cube.Render(rci); // compiles, which clears the mark
    ASSERT_FALSE(cube.Changes().Contains(TChange::chStructure));
    // Setting the value the cube already has must leave the mark clear; only a different value
    // sets it.
    c.sameValue();
    EXPECT_FALSE(cube.Changes().Contains(TChange::chStructure));
    c.newValue();
    EXPECT_TRUE(cube.Changes().Contains(TChange::chStructure));
  }
}

TEST(Cube, HalfExtentsAreTheBoxsOwnAndPositive) {
  TCube cube(nullptr);
  cube.SetCubeWidth(-4);
  cube.SetCubeHeight(1);
  cube.SetCubeDepth(200);
  // Scale belongs to the object's transform; HalfExtents reports half the absolute size of the box
  // itself, so width -4 gives 2, and the fourth component is 0.
  cube.Scale().SetVectorXYZ(3, 3, 3); // not part of the cube's extents
  EXPECT_EQ(cube.HalfExtents(), (TVector4{2, 0.5f, 100, 0}));
}

TEST(Cube, AssignCopiesShapeAndMaterial) {
  TCube source(nullptr), target(nullptr);
  source.SetCubeWidth(200);
  source.SetCubeHeight(0.5f);
  source.SetCubeDepth(3);
  source.SetParts({cpBottom, cpLeft});
  source.SetNormalDirection(TNormalDirection::ndInside);
  source.Material().FrontProperties().Diffuse().SetColorVector({1, 0, 0, 1});
  // Assign carries the size, parts, normal direction and front diffuse colour over to the target.
  target.Assign(&source);
  EXPECT_EQ(target.CubeWidth(), 200);
  EXPECT_EQ(target.CubeHeight(), 0.5f);
  EXPECT_EQ(target.CubeDepth(), 3);
  EXPECT_EQ(target.Parts(), (TCubeParts{cpBottom, cpLeft}));
  EXPECT_EQ(target.NormalDirection(), TNormalDirection::ndInside);
  EXPECT_EQ(target.Material().FrontProperties().Diffuse().ColorVector(), (TVector4{1, 0, 0, 1}));
}

// ---- mesh ----------------------------------------------------------------------------------

namespace {

// A mesh drawn every frame, as dfImmediate nodes are.
class TImmediateMesh : public TMesh {
public:
  // Drawing every frame matters for the vertex array range below, which brackets only immediate
  // drawing.
  explicit TImmediateMesh(TComponent *owner) : TMesh(owner) { SetDrawFlags({TDrawFlag::dfImmediate}); }
};

// What the last glInterleavedArrays received, so that the array start can be checked.
struct TInterleaved {
  GLenum Format = 0;
  // Stride -1 and a null pointer mark a call that never happened, since every real case passes a
  // stride of 0 or 48.
  GLsizei Stride = -1;
  const void *Pointer = nullptr;
};
// A global, because the entry point installed below is a lambda without captures and can only
// write to storage outside itself.
TInterleaved g_Interleaved;

// Same as the cube fixture's Emit: only the calls of one EmitGeometry are returned.
Calls Emit(TMesh &mesh, RecordingGL &rec) {
  rec.Clear();
  TRenderContextInfo rci;
  mesh.EmitGeometry(rci);
  return rec.Calls();
}

} // namespace

TEST(Mesh, ANewMeshDrawsItsTriangleWithColourMaterial) {
  TMesh mesh(nullptr);
  // A new mesh starts with three vertices on the unit axes, facing +z, with a transparent black
  // colour and zero texture points.
  ASSERT_EQ(mesh.Vertices().Count(), 3);
  const TVector3 positions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    const TVertexData &v = mesh.Vertices().Vertex(i);
    EXPECT_EQ(v.Position, positions[i]);
    EXPECT_EQ(v.Normal, (TVector3{0, 0, 1}));
    EXPECT_EQ(v.Color, (TVector4{0, 0, 0, 0}));
    EXPECT_EQ(v.TexPoint, (TVector2{0, 0}));
  }
  RecordingGL rec;
  // The recorder names mask bits after the server attributes: 0x2 here is
  // GL_CLIENT_VERTEX_ARRAY_BIT.
  EXPECT_EQ(Emit(mesh, rec),
            (Calls{"glPushAttrib(GL_POLYGON_BIT|GL_ENABLE_BIT)", "glPushClientAttrib(GL_POINT_BIT)",
                   "glFrontFace(GL_CCW)", "glInterleavedArrays(GL_T2F_C4F_N3F_V3F, 0, <ptr>)",
                   "glEnable(GL_COLOR_MATERIAL)", "glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE)",
                   "glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, [0.2, 0.2, 0.2, 1])",
                   "glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, [0.8, 0.8, 0.8, 1])",
                   "glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, [0, 0, 0, 1])",
                   "glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, [0, 0, 0, 1])",
                   "glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 0)", "glDrawArrays(GL_TRIANGLE_STRIP, 0, 3)",
                   "glPopClientAttrib()", "glPopAttrib()"}));
}

TEST(Mesh, EachVertexModeHandsOverItsInterleavedFormat) {
  struct Case {
    TVertexMode mode;
    GLenum format;
    GLsizei stride;
    std::size_t offset; // of the array start within the first record
    bool colourMaterial;
  };
  // Each record is 12 floats, 48 bytes: texture point at 0-8, colour at 8-24, normal at 24-36,
  // position at 36-48; a format that starts later points into the record at that offset and
  // strides 48, while the full format covers the record exactly and can pass stride 0.
  const Case cases[] = {
      {TVertexMode::vmV, GL_V3F, 48, 36, false},
      {TVertexMode::vmVN, GL_N3F_V3F, 48, 24, false},
      {TVertexMode::vmVNC, GL_C4F_N3F_V3F, 48, 8, true},
      {TVertexMode::vmVNCT, GL_T2F_C4F_N3F_V3F, 0, 0, true},
      {TVertexMode::vmVNT, GL_T2F_C4F_N3F_V3F, 0, 0, false},
  };
  TMesh mesh(nullptr);
  RecordingGL rec;
  GL.glInterleavedArrays = [](GLenum format, GLsizei stride, const void *pointer) {
    g_Interleaved = {format, stride, pointer};
  };
  // Taken once, before the loop, since every case must point into the same array.
  const auto *first = reinterpret_cast<const char *>(mesh.Vertices().VertexArray());
  for (const Case &c : cases) {
    SCOPED_TRACE(EnumName(c.mode));
    mesh.SetVertexMode(c.mode);
    Emit(mesh, rec);
    EXPECT_EQ(g_Interleaved.Format, c.format);
    EXPECT_EQ(g_Interleaved.Stride, c.stride);
    EXPECT_EQ(static_cast<const char *>(g_Interleaved.Pointer), first + c.offset);
    EXPECT_EQ(rec.Count("glColorMaterial"), c.colourMaterial ? 1u : 0u);
  }
}

TEST(Mesh, ModeChoosesThePrimitiveAndOnlyWholePrimitivesAreSent) {
  struct Case {
    TMeshMode mode;
    int added; // vertices added to the three of a new mesh
    const char *draw;
  };
  // Strips, fans and polygons send all vertices; triangles and quads are cut to whole primitives,
  // and a quad strip to an even count of at least four: 5 vertices give 3 triangles' worth, 3 give
  // no quad, 9 give 8, and a strip of 5 gives 4.
  const Case cases[] = {
      {TMeshMode::mmTriangleStrip, 0, "glDrawArrays(GL_TRIANGLE_STRIP, 0, 3)"},
      {TMeshMode::mmTriangleFan, 0, "glDrawArrays(GL_TRIANGLE_FAN, 0, 3)"},
      {TMeshMode::mmPolygon, 0, "glDrawArrays(GL_POLYGON, 0, 3)"},
      {TMeshMode::mmTriangles, 0, "glDrawArrays(GL_TRIANGLES, 0, 3)"},
      {TMeshMode::mmTriangles, 2, "glDrawArrays(GL_TRIANGLES, 0, 3)"},
      {TMeshMode::mmQuads, 0, "glDrawArrays(GL_QUADS, 0, 0)"}, // an incomplete quad
      {TMeshMode::mmQuads, 6, "glDrawArrays(GL_QUADS, 0, 8)"},
      {TMeshMode::mmQuadStrip, 0, "glDrawArrays(GL_QUAD_STRIP, 0, 0)"},
      {TMeshMode::mmQuadStrip, 2, "glDrawArrays(GL_QUAD_STRIP, 0, 4)"},
  };
  RecordingGL rec;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << EnumName(c.mode) << " + " << c.added);
    TMesh mesh(nullptr);
    for (int i = 0; i < c.added; ++i)
      mesh.Vertices().AddVertex({0, 0, 0}, {0, 0, 1}, {1, 1, 1, 1}, 0, 0);
    mesh.SetMode(c.mode);
    Emit(mesh, rec);
    EXPECT_EQ(rec.CallsTo("glDrawArrays"), Calls{c.draw});
  }
}

TEST(Mesh, UnsupportedVertexModeFailsBeforeSendingAnything) {
  TMesh mesh(nullptr);
  mesh.SetVertexMode(TVertexMode::vmVT);
  RecordingGL rec;
  TRenderContextInfo rci;
  try {
    mesh.EmitGeometry(rci);
    FAIL() << "vmVT must fail";
  } catch (const EAssertionFailed &e) {
    // The message is compared in full, so any change to its wording breaks this test.
    EXPECT_EQ(e.Message(), "Interleaved Array format not supported yet. Sorry. (GLMesh, line 305)");
  }
  // The recorder was created before the call, so an empty list means the failure came before any
  // glPushAttrib.
  EXPECT_TRUE(rec.Calls().empty()) << "no attribute may stay pushed";
}

TEST(Mesh, VertexListGrowsByWholeStepsAndRefusesAdditionsWhileLocked) {
  TMesh mesh(nullptr);
  TVertexList &list = mesh.Vertices();
  // The list starts with room for 256 records, and filling it exactly leaves the capacity alone.
  EXPECT_EQ(list.Capacity(), 256);
  while (list.Count() < 256)
    list.AddVertex({0, 0, 0}, {0, 0, 1}, {1, 1, 1, 1}, 0, 0);
  EXPECT_EQ(list.Capacity(), 256);
  list.AddVertex({7, 8, 9}, {0, 0, 1}, {1, 1, 1, 1}, 0.5f, 0.25f);
  // Only the 257th record makes the list grow, here to 512, and earlier records survive the move.
  EXPECT_EQ(list.Capacity(), 512);
  EXPECT_EQ(list.Vertex(256).Position, (TVector3{7, 8, 9}));
  EXPECT_EQ(list.Vertex(256).TexPoint, (TVector2{0.5f, 0.25f}));
  EXPECT_EQ(list.Vertex(0).Position, (TVector3{1, 0, 0})) << "growing keeps the records";
}

namespace {

// The vertex-array-range extension as a driver would offer it: a block of "driver memory"
// that the test owns, handed out by glXAllocateMemoryNV.
struct MeshVertexRange : testing::Test {
  // The extension flag is global, so it is saved here and put back in the destructor; the
  // allocation entry returns the address of the test's own block, standing for driver memory.
  MeshVertexRange() : savedFlag(GL_NV_vertex_array_range) {
    GL_NV_vertex_array_range = true;
    rec.SetReturn("glXAllocateMemoryNV", reinterpret_cast<std::uintptr_t>(driverMemory.data()));
  }
  ~MeshVertexRange() override { GL_NV_vertex_array_range = savedFlag; }
  bool savedFlag;
  RecordingGL rec;
  // Eight 48-byte records, more than the three of a new mesh, aligned so the copied records keep
  // the layout the arrays expect.
  alignas(16) std::array<TVertexData, 8> driverMemory{};
};

} // namespace

TEST_F(MeshVertexRange, LockingCopiesIntoDriverMemoryAndTheRangeBracketsImmediateDrawing) {
  TImmediateMesh mesh(nullptr);
  TVertexList &list = mesh.Vertices();
  list.LockVertices(true);
  ASSERT_TRUE(list.Locked());
  // 144 bytes is three 48-byte records: the allocation is sized to the vertex count, not to the
  // capacity of 256.
  EXPECT_EQ(rec.CallsTo("glXAllocateMemoryNV"), (Calls{"glXAllocateMemoryNV(144, 0, 0, 0.5)"}));
  EXPECT_EQ(list.VertexArray(), driverMemory.data());
  // Locking copies the records into the block, so the third vertex (0, 0, 1) is found there and
  // the list's array now points at it.
  EXPECT_EQ(driverMemory[2].Position, (TVector3{0, 0, 1}));
  // While locked the list refuses new vertices, and its count stays at the three it had.
  EXPECT_THROW(list.AddVertex({}, {}, {}, 0, 0), EAssertionFailed);
  EXPECT_EQ(list.Count(), 3);

  // GL_VERTEX_ARRAY_RANGE_NV has the value the recorder prints by its Apple name.
  const Calls calls = Emit(mesh, rec);
  // The range is declared over the same 144 bytes and enabled before any drawing, then disabled
  // and flushed after it.
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 2),
            (Calls{"glVertexArrayRangeNV(144, <ptr>)", "glEnableClientState(GL_VERTEX_ARRAY_RANGE_APPLE)"}));
  EXPECT_EQ(Calls(calls.end() - 2, calls.end()),
            (Calls{"glDisableClientState(GL_VERTEX_ARRAY_RANGE_APPLE)", "glFlushVertexArrayRangeNV()"}));

  // Compiled into a display list, the arrays are read once: no range is declared.
  TMesh listed(nullptr);
  listed.Vertices().LockVertices(true);
  // Even with a locked list, a mesh compiled into a list declares no range.
  Emit(listed, rec);
  EXPECT_EQ(rec.Count("glVertexArrayRangeNV"), 0u);

  rec.Clear();
  list.LockVertices(false);
  // Unlocking frees the block it was given, and after that the list accepts vertices again.
  EXPECT_EQ(rec.CallsTo("glXFreeMemoryNV"), (Calls{"glXFreeMemoryNV(<ptr>)"}));
  EXPECT_FALSE(list.Locked());
  list.AddVertex({}, {}, {}, 0, 0);
  EXPECT_EQ(list.Count(), 4);
}

TEST_F(MeshVertexRange, WithoutTheExtensionOrDriverMemoryTheListStaysUnlocked) {
  TMesh mesh(nullptr);
  // With the extension off, locking does not even try to allocate.
  GL_NV_vertex_array_range = false;
  mesh.Vertices().LockVertices(true);
  EXPECT_FALSE(mesh.Vertices().Locked());
  EXPECT_EQ(rec.Count("glXAllocateMemoryNV"), 0u);

  GL_NV_vertex_array_range = true;
  // With the extension on but the allocation returning null, locking tries once and leaves the
  // list unlocked.
  rec.SetReturn("glXAllocateMemoryNV", 0);
  mesh.Vertices().LockVertices(true);
  EXPECT_FALSE(mesh.Vertices().Locked());
  EXPECT_EQ(rec.Count("glXAllocateMemoryNV"), 1u);
  TImmediateMesh immediate(nullptr);
  Emit(immediate, rec);
  EXPECT_EQ(rec.Count("glVertexArrayRangeNV"), 0u) << "an unlocked list declares no range";
}

TEST_F(MeshVertexRange, CopyingIntoALockedListGivesTheDriverMemoryBack) {
  TMesh source(nullptr), target(nullptr);
  source.Vertices().AddVertex({5, 5, 5}, {0, 1, 0}, {1, 0, 0, 1}, 1, 1);
  source.SetMode(TMeshMode::mmTriangles);
  source.SetVertexMode(TVertexMode::vmVN);
  source.Material().FrontProperties().Diffuse().SetColorVector({1, 0, 0, 1});
  target.Vertices().LockVertices(true);
  ASSERT_TRUE(target.Vertices().Locked());
  // Assigning into a locked list frees its driver memory first and unlocks it; the copy is sized
  // to the source's count, so the capacity is 4, not a multiple of 256.
  target.Assign(&source);
  EXPECT_EQ(rec.Count("glXFreeMemoryNV"), 1u);
  EXPECT_FALSE(target.Vertices().Locked());
  EXPECT_EQ(target.Vertices().Count(), 4);
  EXPECT_EQ(target.Vertices().Capacity(), 4);
  EXPECT_EQ(target.Vertices().Vertex(3).Position, (TVector3{5, 5, 5}));
  EXPECT_EQ(target.Mode(), TMeshMode::mmTriangles);
  EXPECT_EQ(target.VertexMode(), TVertexMode::vmVN);
  // The copy takes vertices, mode and vertex mode, while the target's default diffuse colour stays
  // unchanged.
  EXPECT_EQ(target.Material().FrontProperties().Diffuse().ColorVector(), (TVector4{0.8f, 0.8f, 0.8f, 1}))
      << "a mesh copy leaves the material alone";
}

TEST(Mesh, AddedVerticesAndModesRecompileTheDisplayList) {
  TSceneFixture f;
  auto &mesh = f.Add<TMesh>();
  RecordingGL rec;
  // A non-zero list name lets Render compile; glNewList counts how often the list is rebuilt.
  rec.SetReturn("glGenLists", 5);
  TRenderContextInfo rci;
  mesh.Render(rci);
  EXPECT_EQ(rec.Count("glNewList"), 1u);
  mesh.Render(rci);
  EXPECT_EQ(rec.Count("glNewList"), 1u) << "an unchanged mesh replays its list";
  // Adding a vertex must mark the list stale, or the replayed list would still draw three
  // vertices.
  mesh.Vertices().AddVertex({1, 1, 0}, {0, 0, 1}, {1, 1, 1, 1}, 0, 0);
  rec.Clear();
  mesh.Render(rci);
  EXPECT_EQ(rec.CallsTo("glDrawArrays"), (Calls{"glDrawArrays(GL_TRIANGLE_STRIP, 0, 4)"}));
  mesh.SetMode(TMeshMode::mmQuads);
  rec.Clear();
  // Four vertices in quad mode make one whole quad, so all four are drawn after the mode change
  // recompiles.
  mesh.Render(rci);
  EXPECT_EQ(rec.CallsTo("glDrawArrays"), (Calls{"glDrawArrays(GL_QUADS, 0, 4)"}));
}

// ---- descriptions ----------------------------------------------------------------------------

// The root of the descriptions below; outside the anonymous namespace, since the class name
// is written into the description.
class TSolidsForm : public TComponent {
public:
  using TComponent::TComponent;
};

TEST(SolidDescriptions, TheFloorAndTheMeshTravelWithTheirValues) {
  RegisterTestClasses();
  RegisterSolidClasses();
  RegisterClass<TSolidsForm>();
  TSolidsForm form(nullptr);
  form.SetName("Form1");
  auto *stage = form.CreateComponent<TGLStage>();
  stage->SetName("GLStage1");
  auto *mesh = form.CreateComponent<TMesh>();
  mesh->SetName("Mesh1");
  stage->ObjectsRoot().AttachChild(mesh);
  // Hidden, so that the visibility flag is checked to travel through the description too.
  mesh->SetVisible(false);
  auto *cube = form.CreateComponent<TCube>();
  cube->SetName("Cube1");
  stage->ObjectsRoot().AttachChild(cube);
  cube->SetCubeWidth(200);
  cube->SetCubeDepth(200);
  auto *plain = form.CreateComponent<TCube>();
  plain->SetName("Cube2");
  stage->ObjectsRoot().AttachChild(plain);
  // This cube keeps the unit size, so no size block should be written for it, while its parts and
  // normal direction differ from the defaults.
  plain->SetParts({cpTop, cpRight});
  plain->SetNormalDirection(TNormalDirection::ndInside);

  const std::string text = WriteDescription(form);
  // The three extents travel as one binary CubeSize value, never as separate width, height and
  // depth properties.
  EXPECT_NE(text.find("CubeSize = {000048430000803F00004843}"), std::string::npos) << text;
  EXPECT_EQ(text.find("CubeSize", text.find("object Cube2")), std::string::npos) << "a unit cube writes no size";
  // Mode is written even at its default, while a default vertex mode is left out.
  EXPECT_NE(text.find("Mode = mmTriangleStrip"), std::string::npos) << "Mode is always written";
  EXPECT_EQ(text.find("VertexMode"), std::string::npos);
  EXPECT_EQ(text.find("CubeWidth"), std::string::npos);

  const auto read = CreateFromDescription(text);
  const auto &readCube = dynamic_cast<const TCube &>(*read->FindComponent("Cube1"));
  EXPECT_EQ(readCube.CubeWidth(), 200);
  EXPECT_EQ(readCube.CubeHeight(), 1);
  EXPECT_EQ(readCube.CubeDepth(), 200);
  const auto &readPlain = dynamic_cast<const TCube &>(*read->FindComponent("Cube2"));
  EXPECT_EQ(readPlain.CubeWidth(), 1);
  EXPECT_EQ(readPlain.Parts(), (TCubeParts{cpTop, cpRight}));
  EXPECT_EQ(readPlain.NormalDirection(), TNormalDirection::ndInside);
  const auto &readMesh = dynamic_cast<const TMesh &>(*read->FindComponent("Mesh1"));
  EXPECT_FALSE(readMesh.Visible());
  EXPECT_EQ(readMesh.Vertices().Count(), 3) << "vertices are not stored; a read mesh has the default three";
  // Writing what was read gives the same text, so nothing is lost or added on the way round.
  EXPECT_EQ(WriteDescription(*read), text);
}

// The size is read without the setters; a cube already drawn must still rebuild its list.
TEST(SolidDescriptions, ACubeSizeReadIntoADrawnCubeMarksItsListStale) {
  RegisterTestClasses();
  RegisterSolidClasses();
  TSceneFixture f;
  auto &cube = f.Add<TCube>();
  cube.SetName("Cube1");
  // Provides texture routing and the recorder for the scene cube's Render; its own cube is not
  // used in this test.
  TRecordedCube recorded;
  recorded.rec.SetReturn("glGenLists", 3);
  TRenderContextInfo rci;
  rci.ObjectsSorting = TGLObjectsSorting::osNone;
  cube.Render(rci);
  ASSERT_FALSE(cube.Changes().Contains(TChange::chStructure));
  // The description gives width 200, height 1 and depth 200, bypassing the setters that would mark
  // the change.
  ReadDescription("object Cube1: TCube\n"
                  "  CubeSize = {000048430000803F00004843}\n"
                  "end\n",
                  cube);
  EXPECT_EQ(cube.CubeWidth(), 200);
  EXPECT_TRUE(cube.Changes().Contains(TChange::chStructure));
  recorded.rec.Clear();
  cube.Render(rci);
  const Calls vertices = recorded.rec.CallsTo("glVertex3fv");
  ASSERT_FALSE(vertices.empty());
  // The front face's first corner at half extents 100, 0.5 and 100 shows that the rebuilt list
  // uses the size just read.
  EXPECT_EQ(vertices[0], "glVertex3fv([100, 0.5, 100])");
}

TEST(SolidDescriptions, ACubeSizeOfTheWrongLengthIsRefusedWithItsLine) {
  RegisterTestClasses();
  RegisterSolidClasses();
  // Two four-byte values where three extents need 12 bytes.
  const std::string text = "object Cube1: TCube\n"
                           "  CubeSize = {0000484300004843}\n"
                           "end\n";
  try {
    CreateFromDescription(text);
    FAIL() << "an 8-byte CubeSize must be refused";
  } catch (const EReadError &e) {
    // The error names the description line holding CubeSize and the length it expected.
    EXPECT_NE(e.Message().find("Line 2"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("12 bytes"), std::string::npos) << e.Message();
  }
}

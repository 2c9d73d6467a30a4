// The ready-made primitives and quadric solids without a GPU: what each one sends through the
// recording entry-point table, the geometry computed for it, the rules of its setters, and
// its way through the description format.
#include "components/description.h"
#include "geometry/vector_math.h"
#include "objects/arrow_line.h"
#include "objects/cylinders.h"
#include "objects/disk.h"
#include "objects/dodecahedron.h"
#include "objects/dummy_cube.h"
#include "objects/frustum.h"
#include "objects/plane.h"
#include "objects/primitive_classes.h"
#include "objects/sphere.h"
#include "objects/sprite.h"
#include "objects/teapot.h"
#include "objects/torus.h"
#include "opengl/texture_coordinate_routing.h"
#include "platform/exception.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scene_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Routes texture coordinates to the recording table while it lives, and nowhere afterwards,
// so that no routed call reaches a recorder that is gone. GLU hands out a quadric, and the
// modelview reads as the identity.
struct TRecordedDrawing {
  // Routing is first set to nowhere and then to plain, so each case in a loop starts from the same
  // state. gluNewQuadric returns a non-zero handle so that the quadric solids go on to draw;
  // NothingIsDrawnWithoutAQuadric replaces it with 0. The sixteen query values are the identity
  // matrix, which reads the same in row or column order.
  TRecordedDrawing() {
    RouteTexCoordsNowhere();
    RouteTexCoordsPlain();
    rec.SetReturn("gluNewQuadric", 0x1000);
    rec.SetQueryValues(GL_MODELVIEW_MATRIX, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  }
  // Runs at the end of each loop iteration below, before the next case builds its own recorder.
  ~TRecordedDrawing() { RouteTexCoordsNowhere(); }

  // Each call gets a fresh, default render context, and EmitGeometry is called directly rather
  // than through a viewer frame. The recording therefore holds only what the object itself sends.
  void Emit(TGLBaseSceneObject &node) {
    TRenderContextInfo rci;
    node.EmitGeometry(rci);
  }
  // A vertex may be sent either as three floats or as a pointer, and the tables below count both
  // forms together. For example, a plane's four corners count 4 either way.
  std::size_t Vertices() const { return rec.Count("glVertex3f") + rec.Count("glVertex3fv"); }
  // The calls whose text starts with one of the prefixes, in order.
  std::vector<std::string> Only(std::initializer_list<std::string_view> prefixes) const {
    // The outer loop over the recorded calls keeps their order. A call matching two prefixes would
    // be kept twice, but none of the prefixes passed in this file overlap.
    std::vector<std::string> kept;
    for (const std::string &call : rec.Calls())
      for (std::string_view prefix : prefixes)
        if (call.starts_with(prefix))
          kept.push_back(call);
    return kept;
  }

  // Public so that tests can set return values and query results and read counts straight from it.
  RecordingGL rec;
};

// Builds the object with no owner, lets the optional setup change its properties, and returns it
// as the common base. This lets the tables below mix classes in one column; an empty setup leaves
// the defaults.
template <class T> std::unique_ptr<TGLBaseSceneObject> Make(const std::function<void(T &)> &setup = {}) {
  auto node = std::make_unique<T>(nullptr);
  if (setup)
    setup(*node);
  return node;
}

// Shorthand over Dot3 for the three-component vectors used throughout this file.
float Dot(const TVector3 &a, const TVector3 &b) { return Dot3(a, b); }

} // namespace

// ---- geometry through the recording table ----------------------------------------------

TEST(PrimitiveGeometry, EachObjectSendsItsPrimitivesAndVertices) {
  // begins is checked against both glBegin and glEnd, so every primitive opened must be closed.
  // texCoords counts only glTexCoord2f.
  struct Case {
    const char *name;
    std::function<std::unique_ptr<TGLBaseSceneObject>()> make;
    std::size_t begins, vertices, texCoords;
  };
  // Worked counts: a frustum sends 6 quads of 4 corners (24), cut at its apex 5 quads (20), flat
  // only the base (4), and two parts 8. The dodecahedron sends 12 polygons of 5 corners with no
  // texture coordinates. The torus sends 25 strips of 2 × (15 + 1) = 32 vertices, and the default
  // sphere 16 strips of 2 × 17 = 34. Zero begins means nothing is drawn.
  const Case cases[] = {
      {"plane", [] { return Make<TPlane>(); }, 1, 4, 4},
      {"sprite", [] { return Make<TSprite>(); }, 1, 4, 4},
      {"frustum", [] { return Make<TFrustrum>(); }, 1, 24, 24},
      {"frustum cut at its apex (a pyramid: no top)",
       [] { return Make<TFrustrum>([](TFrustrum &f) { f.SetHeight(1); }); }, 1, 20, 20},
      {"flat frustum (apex height 0: the base alone)",
       [] { return Make<TFrustrum>([](TFrustrum &f) { f.SetApexHeight(0); }); }, 1, 4, 4},
      {"frustum of front and left only",
       [] {
         return Make<TFrustrum>([](TFrustrum &f) { f.SetParts({TFrustrumPart::fpFront, TFrustrumPart::fpLeft}); });
       },
       1, 8, 8},
      {"dodecahedron", [] { return Make<TDodecahedron>(); }, 12, 60, 0},
      {"torus 25 x 15", [] { return Make<TTorus>(); }, 25, 25 * 32, 0},
      {"torus without sides", [] { return Make<TTorus>([](TTorus &t) { t.SetSides(0); }); }, 0, 0, 0},
      {"hidden dummy cube", [] { return Make<TDummyCube>(); }, 0, 0, 0},
      {"dummy cube visible at run time",
       [] { return Make<TDummyCube>([](TDummyCube &d) { d.SetVisibleAtRunTime(true); }); }, 2, 16, 16 * 0},
      {"sphere: 16 strips of 34", [] { return Make<TSphere>(); }, 16, 16 * 34, 16 * 34},
      {"sphere cut at 60 with a flat cap",
       [] {
         // A cut at 60 degrees adds one primitive for the flat cap, with 18 vertices that each
         // carry a texture coordinate. In the next case a bottom cap is asked for on an uncut
         // sphere, and the counts stay those of the plain sphere.
         return Make<TSphere>([](TSphere &s) {
           s.SetTop(60);
           s.SetTopCap(TCapType::ctFlat);
         });
       },
       17, 16 * 34 + 18, 16 * 34 + 18},
      {"sphere with a cap where there is no cut",
       [] { return Make<TSphere>([](TSphere &s) { s.SetBottomCap(TCapType::ctCenter); }); }, 16, 16 * 34, 16 * 34},
      {"sphere of 3 slices and 2 stacks cut both ways with centre caps",
       [] {
         // 2 stacks give 2 strips of 2 × (3 + 1) = 8 vertices. Each centre cap adds one primitive
         // of 5 vertices: the point at the centre plus 4 ring points for 3 slices. That makes 4
         // begins in all.
         return Make<TSphere>([](TSphere &s) {
           s.SetSlices(3);
           s.SetStacks(2);
           s.SetTop(45);
           s.SetBottom(-45);
           s.SetTopCap(TCapType::ctCenter);
           s.SetBottomCap(TCapType::ctCenter);
         });
       },
       4, 2 * 8 + 2 * 5, 2 * 8 + 2 * 5},
      {"teapot (evaluators only)", [] { return Make<TTeapot>(); }, 0, 0, 0},
  };
  // A new recorder for each case, so counts never carry over from one object to the next, and the
  // trace names the failing case.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TRecordedDrawing d;
    auto node = c.make();
    d.Emit(*node);
    EXPECT_EQ(d.rec.Count("glBegin"), c.begins);
    EXPECT_EQ(d.rec.Count("glEnd"), c.begins);
    EXPECT_EQ(d.Vertices(), c.vertices);
    EXPECT_EQ(d.rec.Count("glTexCoord2f"), c.texCoords);
    // Whatever matrix or attribute state an object saves must be restored within its own drawing.
    EXPECT_EQ(d.rec.Count("glPushMatrix"), d.rec.Count("glPopMatrix"));
    EXPECT_EQ(d.rec.Count("glPushAttrib"), d.rec.Count("glPopAttrib"));
  }
}

// There are 32 glEvalMesh2 calls, one per net returned by TeapotNets. glMapGrid2f(5, 0, 1, 5, 0,
// 1) splits both parameters over 0..1 into 5 steps, and each mesh walks that grid from 0 to 5, the
// whole patch. The front face is set once to clockwise. A single attribute push saves the polygon,
// enable and evaluator state.
TEST(PrimitiveGeometry, TheTeapotEvaluatesEveryNetOnItsGrid) {
  TRecordedDrawing d;
  TTeapot teapot(nullptr);
  d.Emit(teapot);
  // Six quarter patches four times round, four half patches twice.
  EXPECT_EQ(d.rec.Count("glEvalMesh2"), 32u);
  EXPECT_EQ(d.rec.CallsTo("glEvalMesh2").front(), "glEvalMesh2(GL_FILL, 0, 5, 0, 5)");
  EXPECT_EQ(d.rec.CallsTo("glMapGrid2f").front(), "glMapGrid2f(5, 0, 1, 5, 0, 1)");
  EXPECT_EQ(d.rec.CallsTo("glFrontFace"), std::vector<std::string>{"glFrontFace(GL_CW)"});
  EXPECT_EQ(d.rec.CallsTo("glPushAttrib"),
            std::vector<std::string>{"glPushAttrib(GL_POLYGON_BIT|GL_ENABLE_BIT|GL_EVAL_BIT)"});
}

TEST(PrimitiveGeometry, TeapotNetsMirrorTheQuarterPatches) {
  const std::vector<TTeapotNet> nets = TeapotNets();
  // Each net is read in rows of 12 floats, 4 points of x, y and z. Floats 0..2 are its first point
  // and 36..47 its last row.
  ASSERT_EQ(nets.size(), 32u);
  // The rim's first net starts at control point 102, (1.4, 0, 2.4); its y mirror starts at
  // point 105, (0, -1.4, 2.4), turned to +y; its x mirror at 105 too, and the last at 102
  // turned to -x.
  const auto first = [&](int net) { return TVector3{nets[net][0], nets[net][1], nets[net][2]}; };
  EXPECT_EQ(first(0), (TVector3{1.4f, 0, 2.4f}));
  EXPECT_EQ(first(1), (TVector3{0, 1.4f, 2.4f}));
  // -0.0f compares equal to 0 under ==, so these checks pass whatever the sign of the zero.
  EXPECT_EQ(first(2), (TVector3{-0.0f, -1.4f, 2.4f}));
  EXPECT_EQ(first(3), (TVector3{-1.4f, -0.0f, 2.4f}));
  // The body's nets meet the rim's: the rim's last row is the body's first.
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(nets[0][36 + i], nets[4][i]) << i;
  // The spout's last patch ends on control points 92..95, (2.8, 0, 2.4) first.
  EXPECT_EQ((TVector3{nets[30][36], nets[30][37], nets[30][38]}), (TVector3{2.8f, 0, 2.4f}));
}

// Each corner must lie sqrt(3) from the centre, and each edge must be 2 × 0.618034, about 1.236,
// long. The face centre is built as the average of its five corners.
TEST(PrimitiveGeometry, DodecahedronFacesAreRegularAndFaceOutwards) {
  for (const TDodecahedronFace &face : DodecahedronFaces()) {
    TVector3 centre{0, 0, 0};
    for (const TVector3 &corner : face.Corners) {
      EXPECT_NEAR(std::sqrt(Dot(corner, corner)), std::sqrt(3.0f), 1e-5f);
      centre = {centre[0] + corner[0] / 5, centre[1] + corner[1] / 5, centre[2] + corner[2] / 5};
    }
    // The normal must have unit length. Given that, its dot product with the centre equals the
    // centre's length only when the two point the same way, which is the outward test below.
    EXPECT_NEAR(Dot(face.Normal, face.Normal), 1, 1e-6f);
    // Outwards: the normal is the centre's own direction.
    EXPECT_NEAR(Dot(face.Normal, centre), std::sqrt(Dot(centre, centre)), 1e-5f);
    for (int i = 0; i < 5; ++i) {
      const TVector3 edge = Sub3(face.Corners[(i + 1) % 5], face.Corners[i]);
      EXPECT_NEAR(std::sqrt(Dot(edge, edge)), 2 * 0.618034f, 1e-5f);
    }
  }
}

TEST(PrimitiveGeometry, NormalsPointByTheNormalDirection) {
  struct Case {
    TNormalDirection direction;
    float sign;
    const char *frontFace;
    const char *firstOrientation;
    const char *invertedOrientation;
  };
  // ndInside flips the sign of every expected dot product, turns the front face to clockwise, and
  // swaps which GLU orientation comes first.
  const Case cases[] = {
      {TNormalDirection::ndOutside, 1, "glFrontFace(GL_CCW)", "gluQuadricOrientation(<ptr>, GLU_OUTSIDE)",
       "gluQuadricOrientation(<ptr>, GLU_INSIDE)"},
      {TNormalDirection::ndInside, -1, "glFrontFace(GL_CW)", "gluQuadricOrientation(<ptr>, GLU_INSIDE)",
       "gluQuadricOrientation(<ptr>, GLU_OUTSIDE)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(EnumName(c.direction));
    // Frustum: each face's normal points away from (or towards) the solid's middle.
    for (const TFrustrumFace &face : FrustrumFaces(1, 1, 1, 0.5f, TFrustrumParts::All(), c.direction)) {
      // From the middle of the solid (half way up) to the middle of the face.
      TVector3 out{0, -0.25f, 0};
      // With base width 1 and height 0.5, half way up is y = 0.25. The start value subtracts that,
      // and the loop adds the average of the four corners, giving the vector from the middle of
      // the solid to the face centre.
      for (const TTexturedVertex &v : face.Corners)
        out = {out[0] + v.Position[0] / 4, out[1] + v.Position[1] / 4, out[2] + v.Position[2] / 4};
      EXPECT_GT(c.sign * Dot(face.Normal, out), 0) << EnumName(face.Part);
    }
    // Sphere: along the radius, out or in, with the front face turned to match.
    TSphereShape shape;
    // The default shape passed to SphereGeometry has radius 1, since its top vertex sits at y = 1.
    // An outward unit normal along the radius therefore dots with the position to +1, and an
    // inward one to -1.
    shape.NormalDirection = c.direction;
    for (const auto &strip : SphereGeometry(shape).Strips)
      for (const TSurfaceVertex &v : strip)
        EXPECT_NEAR(Dot(v.Normal, v.Position), c.sign, 1e-5f);
    TRecordedDrawing d;
    TSphere sphere(nullptr);
    sphere.SetNormalDirection(c.direction);
    d.Emit(sphere);
    EXPECT_EQ(d.rec.CallsTo("glFrontFace"), std::vector<std::string>{c.frontFace});
    // Quadrics: GLU's orientation, and the opposite one for the faces seen from the other side.
    d.rec.Clear();
    TCylinder cylinder(nullptr);
    cylinder.SetNormalDirection(c.direction);
    d.Emit(cylinder);
    EXPECT_EQ(d.rec.CallsTo("gluQuadricOrientation"),
              (std::vector<std::string>{c.firstOrientation, c.invertedOrientation}));
  }
  // The torus's normals point out of its tube whatever is asked.
  for (const auto &strip : TorusStrips(0.4f, 0.1f, 6, 4))
    for (const TLitVertex &v : strip) {
      // ring is the point's distance from the z axis. Scaling its x and y to 0.4 gives the nearest
      // point on the tube's centre circle, so out runs across the tube with length 0.1, the minor
      // radius. A unit normal along it dots to exactly 0.1.
      const float ring = std::hypot(v.Position[0], v.Position[1]);
      const TVector3 tubeCentre{v.Position[0] * 0.4f / ring, v.Position[1] * 0.4f / ring, 0};
      const TVector3 out = Sub3(v.Position, tubeCentre);
      EXPECT_NEAR(Dot(v.Normal, out), 0.1f, 1e-5f);
    }
}

TEST(PrimitiveGeometry, TextureCoordinatesAtTheCorners) {
  // Plane: x by y tiles; the offsets add to the tile counts.
  const auto plane = PlaneCorners(2, 4, 2, 3, 0, 0);
  // Width 2 and height 4 put the first corner at (1, 2). Tiles 2 and 3 give it texture (2, 3), and
  // the opposite corner at (-1, -2) gets (0, 0). With offsets 0.5 and 0.25, a first corner of (1,
  // 1) becomes (1.5, 1.25).
  EXPECT_EQ(plane[0].Position, (TVector3{1, 2, 0}));
  EXPECT_EQ(plane[0].TexCoord, (TVector2{2, 3}));
  EXPECT_EQ(plane[1].TexCoord, (TVector2{0, 3}));
  EXPECT_EQ(plane[2].TexCoord, (TVector2{0, 0}));
  EXPECT_EQ(plane[2].Position, (TVector3{-1, -2, 0}));
  EXPECT_EQ(plane[3].TexCoord, (TVector2{2, 0}));
  EXPECT_EQ(PlaneCorners(1, 1, 1, 1, 0.5f, 0.25f)[0].TexCoord, (TVector2{1.5f, 1.25f}));

  // Sprite: texture corner (1, 1) is the viewer's top right, or, turned by 90 degrees, the
  // top left.
  const TVector3 right{0.5f, 0, 0}, up{0, 0.5f, 0};
  // right and up are half-size vectors, so corner 0 is right + up = (0.5, 0.5, 0). Turned by 90
  // degrees, that corner moves to (-0.5, 0.5) but keeps texture (1, 1), so the picture turns with
  // the quad.
  const auto upright = SpriteCorners(right, up, 0);
  EXPECT_EQ(upright[0].TexCoord, (TVector2{1, 1}));
  EXPECT_EQ(upright[0].Position, (TVector3{0.5f, 0.5f, 0}));
  EXPECT_EQ(upright[2].Position, (TVector3{-0.5f, -0.5f, 0}));
  const auto turned = SpriteCorners(right, up, 90);
  EXPECT_EQ(turned[0].TexCoord, (TVector2{1, 1}));
  EXPECT_NEAR(turned[0].Position[0], -0.5f, 1e-6f);
  EXPECT_NEAR(turned[0].Position[1], 0.5f, 1e-6f);

  // Frustum: the bottom's corners and the front's top corners.
  const auto faces =
      FrustrumFaces(1, 1, 1, 0.5f, {TFrustrumPart::fpFront, TFrustrumPart::fpBottom}, TNormalDirection::ndOutside);
  // Only the parts asked for come back, front before bottom. The front's top corner sits at x =
  // 0.25 and y = 0.5: the half-width shrinks from 0.5 at the base to 0 at apex height 1, so it is
  // halved at height 0.5.
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].Corners[0].Position, (TVector3{0.25f, 0.5f, 0.25f}));
  EXPECT_EQ(faces[0].Corners[0].TexCoord, (TVector2{1, 1}));
  EXPECT_EQ(faces[1].Part, TFrustrumPart::fpBottom);
  EXPECT_EQ(faces[1].Corners[0].Position, (TVector3{-0.5f, 0, -0.5f}));
  EXPECT_EQ(faces[1].Corners[0].TexCoord, (TVector2{0, 0}));
  EXPECT_EQ(faces[1].Corners[2].TexCoord, (TVector2{1, 1}));

  // Sphere body: s runs 0..1 around, t from 1 at the top latitude to 0 at the bottom one.
  const TSphereGeometry sphere = SphereGeometry(TSphereShape{});
  // Sixteen stacks step t by 1/16. The first strip spans t = 1 and 15/16, and the last strip ends
  // at t = 0 on y = -1.
  EXPECT_EQ(sphere.Strips.front().front().TexCoord, (TVector2{0, 1}));
  EXPECT_EQ(sphere.Strips.front().back().TexCoord, (TVector2{1, 15.0f / 16}));
  EXPECT_EQ(sphere.Strips.back().back().TexCoord, (TVector2{1, 0}));
  EXPECT_NEAR(sphere.Strips.front().front().Position[1], 1, 1e-6f);
  EXPECT_NEAR(sphere.Strips.back().back().Position[1], -1, 1e-6f);
}

TEST(PrimitiveGeometry, SphereCapsCloseTheCuts) {
  TSphereShape shape;
  shape.Top = 60;
  shape.TopCap = TCapType::ctFlat;
  const TSphereGeometry flat = SphereGeometry(shape);
  // With Top = 60, all 18 flat-cap vertices lie at y = sin 60°, about 0.866, and face straight up.
  // A centre cap instead starts at the origin.
  ASSERT_EQ(flat.TopCap.size(), 18u);
  for (const TSurfaceVertex &v : flat.TopCap) {
    EXPECT_NEAR(v.Position[1], std::sin(60 * 3.14159265f / 180), 1e-5f);
    EXPECT_EQ(v.Normal, (TVector3{0, 1, 0}));
  }
  shape.TopCap = TCapType::ctCenter;
  const TSphereGeometry cone = SphereGeometry(shape);
  EXPECT_EQ(cone.TopCap.front().Position, (TVector3{0, 0, 0}));
  // A cone's normal is square to its slant (the ring point seen from the centre).
  for (std::size_t i = 1; i < cone.TopCap.size(); ++i)
    EXPECT_NEAR(Dot(cone.TopCap[i].Normal, cone.TopCap[i].Position), 0, 1e-6f);
  // Half a sphere lies at x >= 0.
  shape = {};
  // Stop = 180 sweeps half way round, keeping every vertex at x ≥ 0 apart from rounding of about
  // 1e-6.
  shape.Stop = 180;
  for (const auto &strip : SphereGeometry(shape).Strips)
    for (const TSurfaceVertex &v : strip)
      EXPECT_GE(v.Position[0], -1e-6f);
}

// Radii that print alike as singles and doubles.
static void ExactArrow(TArrowLine &arrow) {
  // Each value is a binary fraction (1/8, 1/16, 1/4, 3/8), so widening it to double prints the
  // same short decimal the expected strings hold.
  arrow.SetBottomRadius(0.125f);
  arrow.SetTopRadius(0.0625f);
  arrow.SetTopArrowHeadRadius(0.25f);
  arrow.SetBottomArrowHeadRadius(0.375f);
}

TEST(QuadricSolids, EachSolidDrawsItsPartsThroughGLU) {
  struct Case {
    const char *name;
    std::function<std::unique_ptr<TGLBaseSceneObject>()> make;
    std::vector<std::string> calls;
  };
  const std::string inverted = "gluQuadricOrientation(<ptr>, GLU_INSIDE)";
  const std::string normal = "gluQuadricOrientation(<ptr>, GLU_OUTSIDE)";
  // The strings show the defaults: outer radius 0.5, height 1, 16 slices, 8 stacks, and 1 loop for
  // closing disks. Solids are first shifted by minus half their height. Disks and inner walls that
  // are seen from the other side are drawn under GLU_INSIDE.
  const Case cases[] = {
      {"disk",
       [] {
         return Make<TDisk>([](TDisk &d) {
           d.SetInnerRadius(0.25f);
           d.SetSweepAngle(90);
         });
       },
       {normal, "gluPartialDisk(<ptr>, 0.25, 0.5, 16, 2, 0, 90)"}},
      {"cone",
       [] { return Make<TCone>(); },
       {normal, "glTranslatef(0, 0, -0.5)", "gluCylinder(<ptr>, 0.5, 0, 1, 16, 8)", inverted,
        "gluDisk(<ptr>, 0, 0.5, 16, 1)"}},
      {"open tube",
       [] { return Make<TCylinder>([](TCylinder &c) { c.SetParts({TCylinderPart::cySides}); }); },
       {normal, "glTranslatef(0, 0, -0.5)", "gluCylinder(<ptr>, 0.5, 0.5, 1, 16, 8)"}},
      {"annulus",
       [] {
         // The annulus has height 2, so it is shifted by -1 and later by +2. The top disk uses
         // inner radius 0.25 under the normal orientation. The bottom disk (inner radius 0.375)
         // and the inner wall, running from 0.375 to 0.25, use the inverted one.
         return Make<TAnnulus>([](TAnnulus &a) {
           a.SetHeight(2);
           a.SetTopInnerRadius(0.25f);
           a.SetBottomInnerRadius(0.375f);
         });
       },
       {normal, "glTranslatef(0, 0, -1)", "gluCylinder(<ptr>, 0.5, 0.5, 2, 16, 8)", "glTranslatef(0, 0, 2)",
        "gluDisk(<ptr>, 0.25, 0.5, 16, 1)", inverted, "gluDisk(<ptr>, 0.375, 0.5, 16, 1)",
        "gluCylinder(<ptr>, 0.375, 0.25, 2, 16, 8)"}},
      {"arrow",
       [] { return Make<TArrowLine>(ExactArrow); },
       {normal, "glTranslatef(0, 0, 0.5)", "gluCylinder(<ptr>, 0.25, 0, 0.5, 16, 8)", inverted,
        "gluDisk(<ptr>, 0.0625, 0.25, 16, 1)", "glTranslatef(0, 0, -0.5)", normal,
        "gluCylinder(<ptr>, 0.125, 0.0625, 1, 16, 8)", inverted, "gluDisk(<ptr>, 0, 0.125, 16, 1)"}},
      {"arrow without a line",
       [] {
         // With only the bottom arrow, no shaft cylinder and no shaft-end disk are recorded. The
         // head's cone runs from the bottom head radius 0.375 to a point.
         return Make<TArrowLine>([](TArrowLine &a) {
           ExactArrow(a);
           a.SetParts({TArrowLinePart::alBottomArrow});
         });
       },
       {normal, "glTranslatef(0, 0, 0.5)", normal, "gluCylinder(<ptr>, 0.375, 0, 0.5, 16, 8)", inverted,
        "gluDisk(<ptr>, 0, 0.375, 16, 1)"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TRecordedDrawing d;
    auto node = c.make();
    d.Emit(*node);
    // The filter keeps only these five call names, so matrix pushes and pops between them are not
    // part of the expected lists.
    EXPECT_EQ(d.Only({"gluQuadricOrientation", "gluCylinder", "gluDisk", "gluPartialDisk", "glTranslatef"}), c.calls);
    // Every solid makes exactly one quadric and deletes it, whichever parts it draws.
    EXPECT_EQ(d.rec.Count("gluNewQuadric"), 1u);
    EXPECT_EQ(d.rec.Count("gluDeleteQuadric"), 1u);
    EXPECT_EQ(d.rec.Count("glPushMatrix"), d.rec.Count("glPopMatrix"));
  }
}

TEST(QuadricSolids, NothingIsDrawnWithoutAQuadric) {
  TRecordedDrawing d;
  // With a null quadric the cylinder records only the request: no matrix push, no drawing and no
  // delete call.
  d.rec.SetReturn("gluNewQuadric", 0);
  TCylinder cylinder(nullptr);
  d.Emit(cylinder);
  EXPECT_EQ(d.rec.Calls(), std::vector<std::string>{"gluNewQuadric()"});
}

TEST(QuadricSolids, ArrowLayoutByStackingStyle) {
  using enum TArrowLinePart;
  using enum TArrowHeadStackingStyle;
  struct Case {
    TArrowHeadStackingStyle style;
    TArrowLineParts parts;
    float shaftStart, shaftLength, topTip;
  };
  const Case cases[] = {
      // Stacked: the head beyond the shaft, the arrow reaching z = 1.
      {ahssStacked, {alLine, alTopArrow}, -0.5f, 1, 1},
      {ahssCentered, {alLine, alTopArrow}, -0.5f, 0.75f, 0.75f},
      {ahssIncluded, {alLine, alTopArrow}, -0.5f, 0.5f, 0.5f},
      // Both heads within the height: no shaft left.
      {ahssIncluded, {alLine, alTopArrow, alBottomArrow}, 0, 0, 0.5f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(EnumName(c.style) + " " + c.parts.ToString());
    // The arrow has height 1 and both head heights are 0.5. Stacked runs the shaft from -0.5 over
    // the full 1, with the head base at 0.5 and the tip at 1. Centred shortens both the shaft and
    // the tip to 0.75. Included keeps the head within the height, giving shaft 0.5 and tip 0.5.
    // With both heads included, the heads use all of the height and the shaft length is 0.
    const TArrowLayout layout = ArrowLayout(1, c.style, c.parts, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(layout.ShaftStart, c.shaftStart);
    EXPECT_FLOAT_EQ(layout.ShaftLength, c.shaftLength);
    // The tip is the head base plus the head height of 0.5.
    EXPECT_FLOAT_EQ(layout.TopHeadBase + 0.5f, c.topTip);
  }
}

// ---- setters, boxes, reference points --------------------------------------------------

TEST(PrimitiveProperties, SettersKeepTheirRules) {
  TSprite sprite(nullptr);
  // Alpha is held to 0..1: 1.5 gives 1, -0.2 gives 0, and NaN also ends at 0.
  sprite.SetAlphaChannel(1.5f);
  EXPECT_EQ(sprite.AlphaChannel(), 1);
  sprite.SetAlphaChannel(-0.2f);
  EXPECT_EQ(sprite.AlphaChannel(), 0);
  sprite.SetAlphaChannel(NAN);
  EXPECT_EQ(sprite.AlphaChannel(), 0);

  TFrustrum frustum(nullptr);
  // Height never exceeds the apex height. Lowering the apex to 0.3 pulls the height down with it,
  // and raising the height to 0.8 lifts the apex. Negative width and height leave the previous
  // values, 1 and 0.8.
  frustum.SetApexHeight(0.3f);
  EXPECT_EQ(frustum.Height(), 0.3f);
  frustum.SetHeight(0.8f);
  EXPECT_EQ(frustum.ApexHeight(), 0.8f);
  frustum.SetBaseWidth(-1);
  frustum.SetHeight(-1);
  EXPECT_EQ(frustum.BaseWidth(), 1);
  EXPECT_EQ(frustum.Height(), 0.8f);
  frustum.SetApexHeight(0);
  EXPECT_EQ(frustum.Height(), 0);

  TSphere sphere(nullptr);
  // Slices below 1 become 1. A start above the stop throws EAssertionFailed and leaves the start
  // at 0. Likewise, a stop below the start leaves the stop at 180.
  sphere.SetSlices(0);
  EXPECT_EQ(sphere.Slices(), 1);
  sphere.SetStop(180);
  try {
    sphere.SetStart(200);
    FAIL() << "a start above the stop was taken";
  } catch (const EAssertionFailed &e) {
    EXPECT_EQ(e.Message(), "Assertion failure (GLObjects, line 5101)");
  }
  EXPECT_EQ(sphere.Start(), 0);
  sphere.SetStart(90);
  EXPECT_THROW(sphere.SetStop(45), EAssertionFailed);
  EXPECT_EQ(sphere.Stop(), 180);

  TCylinder cylinder(nullptr);
  // Zero and negative loop counts both end at 1.
  cylinder.SetLoops(0);
  cylinder.SetLoops(-3);
  EXPECT_EQ(cylinder.Loops(), 1);
  EXPECT_EQ(TArrowLine(nullptr).BottomRadius(), 0.1f);
}

TEST(PrimitiveProperties, HalfExtentsHoldWhatIsDrawn) {
  // The torus ring lies in the xy plane and reaches R + r from the centre.
  TTorus torus(nullptr);
  torus.SetMajorRadius(-0.4f);
  const TVector4 box = torus.HalfExtents();
  EXPECT_EQ(box, (TVector4{0.5f, 0.5f, 0.1f, 0}));
  for (const auto &strip : TorusStrips(0.4f, 0.1f, 25, 15))
    for (const TLitVertex &v : strip)
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_LE(std::fabs(v.Position[axis]), box[axis] + 1e-6f);
  EXPECT_TRUE(torus.ContainsPoint({0.49f, 0, 0, 1}));
  EXPECT_TRUE(torus.ContainsPoint({0, -0.49f, 0.05f, 1}));
  // This point is 0.2 above the ring plane, where the box reaches only 0.1.
  EXPECT_FALSE(torus.ContainsPoint({0, 0, 0.2f, 1}));

  struct Case {
    const char *name;
    std::function<std::unique_ptr<TGLBaseSceneObject>()> make;
    TVector4 box;
  };
  // Sizes are taken by magnitude: a cube of -3 gives 1.5 each way, and a top radius of -2 gives 2
  // across x and z. A plane's box is flat in z. A cone of height 3 reaches 1.5 along y with its
  // default 0.5 radius across. An annulus's bottom radius of 1 sets its width.
  const Case cases[] = {
      {"dummy cube", [] { return Make<TDummyCube>([](TDummyCube &d) { d.SetCubeSize(-3); }); }, {1.5f, 1.5f, 1.5f, 0}},
      {"plane", [] { return Make<TPlane>([](TPlane &p) { p.SetWidth(4); }); }, {2, 0.5f, 0, 0}},
      {"sphere", [] { return Make<TSphere>(); }, {0.5f, 0.5f, 0.5f, 0}},
      {"disk", [] { return Make<TDisk>(); }, {0.5f, 0.5f, 0, 0}},
      {"cone", [] { return Make<TCone>([](TCone &c) { c.SetHeight(3); }); }, {0.5f, 1.5f, 0.5f, 0}},
      {"cylinder", [] { return Make<TCylinder>([](TCylinder &c) { c.SetTopRadius(-2); }); }, {2, 0.5f, 2, 0}},
      {"annulus", [] { return Make<TAnnulus>([](TAnnulus &a) { a.SetBottomRadius(1); }); }, {1, 0.5f, 1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.make()->HalfExtents(), c.box);
  }
}

// A dummy cube without children reports its own origin. With children at (0, 0, 0) and (2, 4, 6),
// it reports (1, 2, 3), half way between them. This holds once ValidateTransforms has brought the
// children's placement up to date.
TEST(PrimitiveProperties, ADummyCubeStandsForItsChildren) {
  TSceneFixture f;
  auto &group = f.Add<TDummyCube>();
  EXPECT_EQ(group.ReferencePoint(), (TVector4{0, 0, 0, 1}));
  f.Add<TDummyCube>(&group);
  f.Add<TDummyCube>(&group).Position().SetPointXYZ(2, 4, 6);
  f.Scene.ObjectsRoot().ValidateTransforms();
  EXPECT_EQ(group.ReferencePoint(), (TVector4{1, 2, 3, 1}));
}

// ---- descriptions ----------------------------------------------------------------------

namespace {

struct TPrimitiveScene : TSceneFixture {
  // Registration lets the reader create each class from its name in the text. The names Form1 and
  // GLStage1 match the hand-written description in MalformedValuesAreRefusedWithTheirLine.
  TPrimitiveScene() {
    RegisterPrimitiveClasses();
    Root->SetName("Form1");
    Scene.SetName("GLStage1");
  }
  template <class T> T &Named(const std::string &name, TGLBaseSceneObject *parent = nullptr) {
    T &node = Add<T>(parent);
    node.SetName(name);
    return node;
  }
};

// Reads into a fresh component with the written root's name, then writes it out again. Equal text
// means nothing was lost or added on the way.
std::string RoundTrip(const std::string &text) {
  TComponent form(nullptr);
  form.SetName("Form1");
  ReadDescription(text, form);
  return WriteDescription(form);
}

} // namespace

TEST(PrimitiveDescriptions, EveryClassIsWrittenReadAndWrittenAgainAlike) {
  TPrimitiveScene s;
  auto &group = s.Named<TDummyCube>("DummyCube1");
  group.SetCubeSize(2);
  group.EdgeColor().SetColorVector({1, 0, 0, 1});
  group.SetVisibleAtRunTime(true);
  auto &plane = s.Named<TPlane>("Plane1", &group);
  plane.SetXTiles(2);
  plane.SetYOffset(0.5f);
  plane.Material().FrontProperties().Diffuse().SetRed(0.25f);
  auto &sprite = s.Named<TSprite>("Sprite1");
  sprite.SetRotation(90);
  sprite.SetAlphaChannel(0.5f);
  auto &frustum = s.Named<TFrustrum>("Frustrum1");
  frustum.SetHeight(0.6f);
  frustum.SetParts({TFrustrumPart::fpBottom, TFrustrumPart::fpLeft});
  frustum.SetNormalDirection(TNormalDirection::ndInside);
  s.Named<TDodecahedron>("Dodecahedron1").Position().SetX(3);
  auto &torus = s.Named<TTorus>("Torus1");
  torus.SetRings(7);
  torus.SetMinorRadius(0.2f);
  s.Named<TTeapot>("Teapot1").SetPitchAngle(30);
  auto &sphere = s.Named<TSphere>("Sphere1");
  sphere.SetTop(60);
  sphere.SetStop(270);
  sphere.SetTopCap(TCapType::ctFlat);
  sphere.SetNormals(TNormalSmoothing::nsFlat);
  auto &disk = s.Named<TDisk>("Disk1");
  disk.SetSweepAngle(90);
  disk.SetLoops(3);
  auto &cone = s.Named<TCone>("Cone1");
  cone.SetParts({TConePart::coSides});
  cone.SetStacks(2);
  auto &cylinder = s.Named<TCylinder>("Cylinder1");
  cylinder.SetTopRadius(0.25f);
  cylinder.SetNormalDirection(TNormalDirection::ndInside);
  auto &annulus = s.Named<TAnnulus>("Annulus1");
  annulus.SetTopInnerRadius(0.1f);
  annulus.SetParts({TAnnulusPart::anTop});
  auto &arrow = s.Named<TArrowLine>("ArrowLine1");
  arrow.SetHeadStackingStyle(TArrowHeadStackingStyle::ahssIncluded);
  arrow.SetParts(TArrowLineParts::All());
  arrow.SetBottomArrowHeadRadius(0.3f);

  // Each class is moved away from at least one default, so each has something of its own to write.
  // This text is what the round trip must reproduce.
  const std::string text = WriteDescription(*s.Root);
  EXPECT_EQ(RoundTrip(text), text);
  // The frustum's sizes travel only as the 16 bytes of "FrustrumSize": 1, 1, 1, 0.6.
  EXPECT_NE(text.find("FrustrumSize = {0000803F0000803F0000803F9A99193F}"), std::string::npos) << text;
  EXPECT_EQ(text.find("Height = 0.6"), std::string::npos) << text;
  EXPECT_NE(text.find("AlphaChannel = 0.5"), std::string::npos) << text;
  // A dummy cube's child is written inside it, and BottomRadius 0.1 is an arrow's own default.
  EXPECT_LT(text.find("DummyCube1"), text.find("Plane1"));
  EXPECT_EQ(text.find("BottomRadius"), std::string::npos) << text;

  // Read a second time, the frustum's height comes back from FrustrumSize alone. The parts and the
  // sphere's cut reach the objects themselves, not just the text.
  TComponent form(nullptr);
  form.SetName("Form1");
  ReadDescription(text, form);
  auto &read = dynamic_cast<TFrustrum &>(*form.FindComponent("Frustrum1"));
  EXPECT_EQ(read.Height(), 0.6f);
  EXPECT_EQ(read.Parts(), (TFrustrumParts{TFrustrumPart::fpBottom, TFrustrumPart::fpLeft}));
  EXPECT_EQ(dynamic_cast<TSphere &>(*form.FindComponent("Sphere1")).Top(), 60);
}

TEST(PrimitiveDescriptions, DefaultsAreNotWritten) {
  TPrimitiveScene s;
  s.Named<TFrustrum>("Frustrum1");
  auto &sprite = s.Named<TSprite>("Sprite1");
  // 1.5 is held to 1, so finding no AlphaChannel below means 1 is its default. Each name is a
  // substring search, so Radius rules out every property containing it.
  sprite.SetAlphaChannel(1.5f);
  s.Named<TSphere>("Sphere1");
  s.Named<TArrowLine>("ArrowLine1");
  const std::string text = WriteDescription(*s.Root);
  for (const char *name : {"FrustrumSize", "AlphaChannel", "Slices", "Parts", "Radius", "NormalDirection"})
    EXPECT_EQ(text.find(name), std::string::npos) << name << " in\n" << text;
}

TEST(PrimitiveDescriptions, MalformedValuesAreRefusedWithTheirLine) {
  TPrimitiveScene s;
  struct Case {
    const char *object;
    const char *property;
    const char *message;
  };
  const Case cases[] = {
      {"Frustrum1: TFrustrum", "FrustrumSize = {0000803F}", "A \"FrustrumSize\" value has 16 bytes, not 4"},
      {"Sphere1: TSphere", "Top = 100", "Line 4: integer 100 out of range for Top (-90..90)"},
      {"Sphere1: TSphere", "Stop = 361", "Line 4: integer 361 out of range for Stop (0..360)"},
      {"Torus1: TTorus", "Rings = -1", "Line 4: integer -1 out of range for Rings (0..4294967295)"},
      {"Cone1: TCone", "Parts = [coSides, cyTop]", "cyTop"},
      {"ArrowLine1: TArrowLine", "HeadStackingStyle = ahssSideways", "ahssSideways"},
      {"Plane1: TPlane", "Tiles = 2", "Line 4: unknown property Tiles of TPlane"},
      {"Disk1: TDisk", "Loops = 'two'", "Line 4: expected an integer for Loops, found a string"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.property);
    const std::string text = std::string("object Form1: TComponent\n  object GLStage1: TGLStage\n    object ") +
                             c.object + "\n      " + c.property + "\n    end\n  end\nend\n";
    TComponent form(nullptr);
    form.SetName("Form1");
    try {
      ReadDescription(text, form);
      FAIL() << "read without complaint";
    } catch (const EReadError &e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
      EXPECT_TRUE(e.Message().starts_with("Line 4: ")) << e.Message();
    }
  }
}

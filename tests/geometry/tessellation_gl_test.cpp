// Tessellated outlines on Mesa: a self-intersecting star whose tessellation makes more new
// vertices than it has nodes, drawn into a 64 x 64 off-screen surface.
#include "geometry/nodes.h"
#include "geometry/outline_crossings.h"
#include "opengl/binding.h"
#include "opengl/texture_coordinate_routing.h"
#include "platform/exception.h"
#include "tests/support/offscreen_context.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;

// An off-screen context current for the whole suite, drawing in [-1, 1] x [-1, 1] unlit white.
struct Tessellation : OffscreenSuite<kSize> {
  void SetUp() override {
    ASSERT_EQ(ActivationCount(), 1);
    context->ResetView();
    GL.glDisable(GL_LIGHTING);
    GL.glDisable(GL_DEPTH_TEST);
    GL.glDisable(GL_CULL_FACE);
    GL.glColor4f(1, 1, 1, 1);
    GL.glClearColor(0, 0, 0, 1);
    GL.glClear(GL_COLOR_BUFFER_BIT);
  }

  std::vector<GLubyte> ReadRed() {
    const std::vector<std::uint8_t> rgba = context->ReadPixels();
    std::vector<GLubyte> red(kSize * kSize);
    for (int i = 0; i < kSize * kSize; ++i)
      red[i] = rgba[4 * i];
    return red;
  }
};

// The heptagram {7/3}: every edge joins node i to node i + 3. Its 7 edges cross 14 times, so
// the tessellator makes twice as many vertices as there are nodes. Winding numbers: 1 in the
// tips, 2 in the ring inside them, 3 in the middle.
std::vector<TVector3> Heptagram() {
  std::vector<TVector3> points;
  for (int i = 0; i < 7; ++i) {
    const double angle = std::numbers::pi / 2 + 2 * std::numbers::pi * (3 * i % 7) / 7;
    points.push_back({static_cast<float>(0.9 * std::cos(angle)), static_cast<float>(0.9 * std::sin(angle)), 0});
  }
  return points;
}

void Fill(TGLNodes &nodes, const std::vector<TVector3> &points) {
  for (const TVector3 &p : points) {
    TGLNode &node = nodes.Add();
    node.SetX(p[0]);
    node.SetY(p[1]);
    node.SetZ(p[2]);
  }
}

int WindingNumber(const std::vector<TVector3> &polygon, double x, double y) {
  int winding = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TVector3 &a = polygon[i];
    const TVector3 &b = polygon[(i + 1) % polygon.size()];
    const double side = (b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1]);
    if (a[1] <= y && b[1] > y && side > 0)
      ++winding;
    else if (a[1] > y && b[1] <= y && side < 0)
      --winding;
  }
  return winding;
}

double DistanceToOutline(const std::vector<TVector3> &polygon, double x, double y) {
  double best = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TVector3 &a = polygon[i];
    const TVector3 &b = polygon[(i + 1) % polygon.size()];
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double t = std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(x - (a[0] + t * dx), y - (a[1] + t * dy)));
  }
  return best;
}

TEST_F(Tessellation, ASelfIntersectingStarFillsItsOddWindingRegions) {
  const std::vector<TVector3> star = Heptagram();
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "in order");
    SetUp();
    TGLNodes nodes(nullptr);
    Fill(nodes, star);
    nodes.RenderTessellated(false, nullptr, 1, reversed);
    ASSERT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<GLubyte> red = ReadRed();
    int checked = 0, mismatches = 0, lit = 0;
    for (int py = 0; py < kSize; ++py)
      for (int px = 0; px < kSize; ++px) {
        const double x = (px + 0.5) * 2 / kSize - 1, y = (py + 0.5) * 2 / kSize - 1;
        // Pixels the outline passes through may go either way.
        if (DistanceToOutline(star, x, y) < 1.5 * 2 / kSize)
          continue;
        const bool inside = WindingNumber(star, x, y) % 2 != 0;
        const bool filled = red[py * kSize + px] > 127;
        ++checked;
        lit += filled;
        mismatches += inside != filled;
      }
    EXPECT_GT(checked, kSize * kSize / 2);
    EXPECT_GT(lit, 100);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(WindingNumber(star, 0, 0), 3) << "the fixture is the star it claims to be";
  }
}

TEST_F(Tessellation, IntersectionsBecomeVerticesBeyondTheNodeCount) {
  TGLNodes nodes(nullptr);
  Fill(nodes, Heptagram());
  RecordingGL gl(RecordingGL::TMode::Forward);
  nodes.RenderTessellated(false, nullptr, 1, false);
  const std::vector<std::string> vertices = gl.CallsTo("glVertex3fv");
  const std::set<std::string> distinct(vertices.begin(), vertices.end());
  // The 7 tips, the 7 crossings around the tips and the 7 around the middle.
  EXPECT_EQ(distinct.size(), 21u);
  EXPECT_EQ(gl.Count("gluNewTess"), 1u);
  EXPECT_EQ(gl.Count("gluDeleteTess"), 1u);
}

TEST_F(Tessellation, TexturedVerticesTakeTheirXYAsTextureCoordinates) {
  TGLNodes nodes(nullptr);
  Fill(nodes, {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.25f, 0}});
  RecordingGL gl(RecordingGL::TMode::Forward);
  RouteTexCoordsNowhere();
  RouteTexCoordsPlain();
  const TVector3 normal{0, 0, 1};
  nodes.RenderTessellated(true, &normal, 1, false);
  RouteTexCoordsNowhere();

  EXPECT_EQ(gl.CallsTo("glNormal3fv"), std::vector<std::string>{"glNormal3fv([0, 0, 1])"});
  std::vector<std::string> drawn;
  for (const std::string &call : gl.Calls())
    if (call.rfind("glTexCoord2f", 0) == 0 || call.rfind("glVertex3fv", 0) == 0)
      drawn.push_back(call);
  ASSERT_EQ(drawn.size(), 6u);
  const std::set<std::string> pairs{drawn[0] + drawn[1], drawn[2] + drawn[3], drawn[4] + drawn[5]};
  EXPECT_EQ(pairs, (std::set<std::string>{"glTexCoord2f(0, 0)glVertex3fv([0, 0, 0])",
                                          "glTexCoord2f(0.5, 0)glVertex3fv([0.5, 0, 0])",
                                          "glTexCoord2f(0.5, 0.25)glVertex3fv([0.5, 0.25, 0])"}));
}

TEST_F(Tessellation, ASplineOutlineWithManyDivisionsStaysInsideItsBuffer) {
  TGLNodes nodes(nullptr);
  Fill(nodes, Heptagram());
  RecordingGL gl(RecordingGL::TMode::Forward);
  nodes.RenderTessellated(false, nullptr, 8, true);
  EXPECT_GT(gl.Count("glVertex3fv"), 0u);
  EXPECT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Tessellation, AGLUErrorIsRaisedAfterThePolygonIsFinished) {
  TGLNodes nodes(nullptr);
  // GLU refuses coordinates beyond 1e150: an infinite one is reported through the error callback.
  Fill(nodes, {{0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}, {0, 1, 0}});
  RecordingGL gl(RecordingGL::TMode::Forward);
  try {
    nodes.RenderTessellated(false, nullptr, 1, false);
    ADD_FAILURE() << "no failure reported";
  } catch (const EAssertionFailed &e) {
    const std::string expected = std::to_string(GLU_TESS_COORD_TOO_LARGE) + ": " +
                                 reinterpret_cast<const char *>(gl.Saved().gluErrorString(GLU_TESS_COORD_TOO_LARGE)) +
                                 " (GLMisc, line ";
    EXPECT_EQ(e.Message().rfind(expected, 0), 0u) << e.Message();
  }
  // The polygon was finished before the failure left, and the tessellator was deleted last.
  std::vector<std::string> glu;
  for (const std::string &call : gl.Calls())
    if (call.rfind("gluTessEnd", 0) == 0 || call.rfind("gluDeleteTess", 0) == 0)
      glu.push_back(call.substr(0, call.find('(')));
  EXPECT_EQ(glu, (std::vector<std::string>{"gluTessEndContour", "gluTessEndPolygon", "gluDeleteTess"}));
  EXPECT_EQ(gl.Calls().back().rfind("gluDeleteTess", 0), 0u);
}

// Outlines past the tessellation budget are refused before GLU sees them, whatever their
// shape: too many points (given, or made by a spline) or too many crossings.
TEST_F(Tessellation, AnOutlinePastTheBudgetIsRefusedBeforeGLUSeesIt) {
  // The star {n/k} joins node i to node i + k: its n edges cross n (k - 1) times.
  const auto star = [](int n, int k) {
    std::vector<TVector3> points;
    for (int i = 0; i < n; ++i) {
      const double angle = 2 * std::numbers::pi * (static_cast<long>(k) * i % n) / n;
      points.push_back({static_cast<float>(0.9 * std::cos(angle)), static_cast<float>(0.9 * std::sin(angle)), 0});
    }
    return points;
  };
  EXPECT_EQ(CountOutlineCrossings(Heptagram(), 100), 14);
  EXPECT_EQ(CountOutlineCrossings(star(101, 50), 100), 101) << "counting stops past the limit";

  struct Case {
    const char *name;
    std::vector<TVector3> points;
    int divisions;
    const char *message;
  };
  const Case cases[] = {
      {"points", star(MaxTessellatedVertices + 1, 1), 1,
       "an outline of 16385 points is past the tessellation budget of 16384"},
      {"spline points", Heptagram(), 2731, "an outline of 16387 points is past the tessellation budget of 16384"},
      {"crossings", star(1001, 500), 1,
       "an outline that crosses itself more than 2048 times is past the tessellation budget"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TGLNodes nodes(nullptr);
    Fill(nodes, c.points);
    RecordingGL gl(RecordingGL::TMode::Forward);
    try {
      nodes.RenderTessellated(false, nullptr, c.divisions, false);
      ADD_FAILURE() << "the outline was tessellated";
    } catch (const ETessellationBudget &e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_TRUE(gl.Calls().empty()) << gl.Calls().front();
  }
}

// A plain outline of many points is filled: the budget stops outlines that cross themselves
// often, not shapes that merely have many points.
TEST_F(Tessellation, APlainOutlineOfManyPointsIsFilled) {
  for (const int count : {2049, 16384}) {
    SCOPED_TRACE(count);
    SetUp();
    std::vector<TVector3> circle;
    for (int i = 0; i < count; ++i) {
      const double angle = 2 * std::numbers::pi * i / count;
      circle.push_back({static_cast<float>(0.5 * std::cos(angle)), static_cast<float>(0.5 * std::sin(angle)), 0});
    }
    TGLNodes nodes(nullptr);
    Fill(nodes, circle);
    nodes.RenderTessellated(false, nullptr, 1, false);
    const std::vector<GLubyte> red = ReadRed();
    int lit = 0;
    for (const GLubyte value : red)
      lit += value > 127;
    // A disc of radius a quarter of the surface's width.
    EXPECT_NEAR(lit, std::numbers::pi * kSize * kSize / 16, kSize * 2);
    EXPECT_GT(red[(kSize / 2) * kSize + kSize / 2], 127);
    EXPECT_EQ(red[0], 0);
  }
}

// Every pair of edges checked the plain way, in doubles: exact for the small whole numbers
// and general enough for the random ones below.
std::int64_t CrossingsPairByPair(const std::vector<TVector3> &points) {
  const auto side = [](const TVector3 &a, const TVector3 &b, const TVector3 &c) {
    const double value = (static_cast<double>(b[0]) - a[0]) * (static_cast<double>(c[1]) - a[1]) -
                         (static_cast<double>(b[1]) - a[1]) * (static_cast<double>(c[0]) - a[0]);
    return (value > 0) - (value < 0);
  };
  const std::size_t n = points.size();
  std::int64_t crossings = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const TVector3 &a = points[i], &b = points[(i + 1) % n], &c = points[j], &d = points[(j + 1) % n];
      crossings += side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
    }
  return crossings;
}

// The sweep finds what checking every pair finds, also where edges meet at their ends, lie on
// one another, stand upright or pass through one point several at a time.
TEST(OutlineCrossings, TheSweepCountsWhatCheckingEveryPairCounts) {
  std::mt19937 random(7);
  struct Case {
    const char *name;
    int points;
    // Coordinates are whole numbers from 0 to grid; 0: any float in [-1, 1].
    int grid;
  };
  const Case cases[] = {
      {"random points", 60, 0},
      {"random points, many", 400, 0},
      {"a small grid", 40, 3},
      {"a grid", 120, 8},
  };
  for (const Case &c : cases)
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      std::uniform_real_distribution<float> any(-1, 1);
      std::uniform_int_distribution<int> whole(0, c.grid);
      std::vector<TVector3> points;
      points.reserve(c.points);
      for (int i = 0; i < c.points; ++i)
        points.push_back(c.grid ? TVector3{static_cast<float>(whole(random)), static_cast<float>(whole(random)), 0}
                                : TVector3{any(random), any(random), 0});
      EXPECT_EQ(CountOutlineCrossings(points, 1 << 30), CrossingsPairByPair(points));
    }
  // Diameters of a square, each joined to the next one's end: all cross at the centre.
  std::vector<TVector3> diameters;
  for (const auto &[x, y] : {std::pair{4, 0}, {0, 4}, {3, 0}, {1, 4}, {4, 4}, {0, 0}, {4, 2}, {0, 2}})
    diameters.push_back({static_cast<float>(x), static_cast<float>(y), 0});
  EXPECT_EQ(CountOutlineCrossings(diameters, 1 << 30), CrossingsPairByPair(diameters));
}

} // namespace

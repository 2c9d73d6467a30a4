// Lines and polygons without a GPU: the strip and markers lines send through the recording
// entry-point table, node colours, setters, descriptions written and read back, and malformed
// descriptions.
#include "components/description.h"
#include "geometry/vector_math.h"
#include "objects/drawing_classes.h"
#include "objects/lines.h"
#include "objects/polygon.h"
#include "scene/scene_classes.h"
#include "scene/stage.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr TVector4 Red{1, 0, 0, 1};
constexpr TVector4 Green{0, 1, 0, 1};
constexpr TVector4 Blue{0, 0, 1, 1};

// A lines or polygon object in a scene owned by a plain root component, as a form holds them.
struct TDrawingFixture {
  // Registering the scene and drawing classes lets descriptions name these types. The names given
  // here are the ones the round-trip test gives its fresh form, and the ones the
  // malformed-description text uses.
  TDrawingFixture() {
    RegisterSceneClasses();
    RegisterDrawingClasses();
    Root->SetName("Form1");
    Scene.SetName("GLStage1");
  }
  // Creates the object through Root and hangs it under the stage's objects root. It returns a
  // reference because Root, not the caller, holds the object.
  template <class T> T &Add(const std::string &name) {
    T *node = Root->CreateComponent<T>();
    node->SetName(name);
    Scene.ObjectsRoot().AttachChild(node);
    return *node;
  }
  // Root must be declared before Scene: members are initialised in declaration order, and Scene's
  // initialiser creates the stage through Root.
  std::unique_ptr<TComponent> Root = std::make_unique<TComponent>(nullptr);
  TGLStage &Scene = *Root->CreateComponent<TGLStage>();
};

// Appends one node per point and sets X, Y and Z from its three components. The template takes
// both the lines and the polygon node collections, since both offer Add() returning a node with
// these setters.
template <class Nodes> void AddNodes(Nodes &nodes, std::initializer_list<TVector3> points) {
  for (const TVector3 &p : points) {
    auto &node = nodes.Add();
    node.SetX(p[0]);
    node.SetY(p[1]);
    node.SetZ(p[2]);
  }
}

// Clears the recorder first, so the returned list and any later rec.Count or rec.CallsTo see only
// this one EmitGeometry call, made with a fresh render context.
std::vector<std::string> Emit(TGLBaseSceneObject &object, RecordingGL &rec) {
  rec.Clear();
  TRenderContextInfo rci;
  object.EmitGeometry(rci);
  return rec.Calls();
}

// Counts calls to `name` from the first `begin` entry up to the next "glEnd()". Matching on `name
// + "("` keeps glVertex3f from also counting glVertex3fv calls. If `begin` is absent, both
// searches end at calls.end() and the count is zero.
std::size_t CountBetween(const std::vector<std::string> &calls, const std::string &begin, const std::string &name) {
  const auto first = std::find(calls.begin(), calls.end(), begin);
  const auto last = std::find(first, calls.end(), "glEnd()");
  return static_cast<std::size_t>(
      std::count_if(first, last, [&](const std::string &c) { return c.starts_with(name + "("); }));
}

} // namespace

TEST(Lines, TheStripAndItsMarkersFollowTheProperties) {
  struct Case {
    const char *name;
    int nodes;
    TLineSplineMode mode;
    int division;
    std::size_t stripVertices;
    std::size_t axisCrosses;
  };
  using enum TLineSplineMode;
  // Worked numbers: three nodes as a cubic spline in tenths give 2 segments × 10 + 1 = 21 strip
  // vertices. Division 1 leaves just the 3 nodes. The default markers draw one axis cross per
  // node, so the cross count equals the node count whenever anything is drawn.
  const Case cases[] = {
      {"one node draws nothing, not even its marker", 1, lsmLines, 10, 0, 0},
      {"two straight nodes", 2, lsmLines, 10, 2, 2},
      {"a spline of three nodes in tenths", 3, lsmCubicSpline, 10, 21, 3},
      {"division 1 ignores the spline", 3, lsmCubicSpline, 1, 3, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TDrawingFixture f;
    auto &lines = f.Add<TLines>("Lines1");
    // The nodes zig-zag: x = i and y = i % 2, so three nodes are (0, 0), (1, 1) and (2, 0), and
    // the spline actually bends.
    for (int i = 0; i < c.nodes; ++i)
      AddNodes(lines.Nodes(), {{static_cast<float>(i), static_cast<float>(i % 2), 0}});
    lines.SetSplineMode(c.mode);
    lines.SetDivision(c.division);
    RecordingGL rec;
    const std::vector<std::string> calls = Emit(lines, rec);
    // With a single node, the test expects not a single recorded call, not even the node's marker.
    if (c.stripVertices == 0) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    EXPECT_EQ(CountBetween(calls, "glBegin(GL_LINE_STRIP)", "glVertex3fv"), c.stripVertices);
    // Without loUseNodeColorForLines, no per-vertex colour is sent. The line colour is set once
    // with glColor3fv, and the tests expect white on a fresh TLines.
    EXPECT_EQ(rec.Count("glColor4fv"), 0u) << "every vertex takes the line colour";
    EXPECT_EQ(rec.CallsTo("glColor3fv").front(), "glColor3fv([1, 1, 1])");
    // Every axis-cross marker sets the same stipple, so the list holds exactly one identical entry
    // per node.
    EXPECT_EQ(rec.CallsTo("glLineStipple"), std::vector<std::string>(c.axisCrosses, "glLineStipple(1, 52428)"));
    // The axis cross at each node is half a node long each way.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "glVertex3f(0.5, 0, 0)"), static_cast<long>(c.axisCrosses));
    // Balanced push and pop counts show the emission leaves the attribute and matrix stacks as it
    // found them.
    EXPECT_EQ(rec.Count("glPushAttrib"), rec.Count("glPopAttrib"));
    EXPECT_EQ(rec.Count("glPushMatrix"), rec.Count("glPopMatrix"));
  }
}

TEST(Lines, NodeColoursBlendAlongTheSplineAndTheLastVertexTakesTheLastNodesColour) {
  TDrawingFixture f;
  auto &lines = f.Add<TLines>("Lines1");
  AddNodes(lines.Nodes(), {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  lines.Nodes().Items(0).Color().SetColorVector(Red);
  lines.Nodes().Items(1).Color().SetColorVector(Green);
  // Called directly with division 4 on three nodes: 2 × 4 + 1 = 9 vertices. Node 0 is red, node 1
  // green, and node 2 keeps the colour it was created with, which the test expects to be blue.
  // Colours blend linearly per segment: strip[2] is halfway from red to green, strip[4] is node 1
  // itself, strip[6] is halfway from green to blue, and strip[8] is the last node.
  const std::vector<TLineVertex> strip = LineStripVertices(lines.Nodes(), 4, TLineSplineMode::lsmCubicSpline);
  ASSERT_EQ(strip.size(), 9u);
  EXPECT_EQ(strip[2].Color, (TVector4{0.5f, 0.5f, 0, 1}));
  EXPECT_EQ(strip[4].Color, Green);
  EXPECT_EQ(strip[6].Color, (TVector4{0, 0.5f, 0.5f, 1}));
  EXPECT_EQ(strip[8].Color, Blue);
  EXPECT_EQ(strip[4].Position, (TVector3{1, 1, 0}));

  // With loUseNodeColorForLines, each of the 9 strip vertices sends its own glColor4fv, ending on
  // the last node's blue. lnaInvisible leaves out markers, so there is no matrix push at all.
  lines.SetOptions({TLinesOption::loUseNodeColorForLines});
  lines.SetNodesAspect(TLineNodesAspect::lnaInvisible);
  lines.SetSplineMode(TLineSplineMode::lsmCubicSpline);
  lines.SetDivision(4);
  RecordingGL rec;
  const std::vector<std::string> calls = Emit(lines, rec);
  EXPECT_EQ(CountBetween(calls, "glBegin(GL_LINE_STRIP)", "glColor4fv"), 9u);
  EXPECT_EQ(rec.CallsTo("glColor4fv").back(), "glColor4fv([0, 0, 1, 1])");
  EXPECT_EQ(rec.Count("glPushMatrix"), 0u) << "no markers";
}

TEST(Lines, APatternStipplesAndBlendsWhileSolidLinesDoNeither) {
  for (const std::uint16_t pattern : {std::uint16_t{0xFFFF}, std::uint16_t{0x00FF}}) {
    SCOPED_TRACE(pattern);
    TDrawingFixture f;
    auto &lines = f.Add<TLines>("Lines1");
    AddNodes(lines.Nodes(), {{0, 0, 0}, {1, 0, 0}});
    lines.SetNodesAspect(TLineNodesAspect::lnaInvisible);
    lines.SetLinePattern(pattern);
    lines.SetLineWidth(3);
    RecordingGL rec;
    Emit(lines, rec);
    // Only 0xFFFF counts as solid. Any other pattern, here 0x00FF, must produce exactly one
    // glLineStipple and one glEnable(GL_BLEND). The width of 3 is passed through in both cases.
    const bool stippled = pattern != 0xFFFF;
    EXPECT_EQ(rec.Count("glLineStipple"), stippled ? 1u : 0u);
    const std::vector<std::string> enables = rec.CallsTo("glEnable");
    EXPECT_EQ(std::count(enables.begin(), enables.end(), "glEnable(GL_BLEND)"), stippled ? 1 : 0);
    EXPECT_EQ(rec.CallsTo("glLineWidth"), std::vector<std::string>{"glLineWidth(3)"});
    EXPECT_EQ(rec.CallsTo("glDisable").front(), "glDisable(GL_LIGHTING)");
  }
}

TEST(Lines, CubeAndDodecahedronMarkersTakeTheNodesColourAndSize) {
  TDrawingFixture f;
  auto &lines = f.Add<TLines>("Lines1");
  AddNodes(lines.Nodes(), {{0, 0, 0}, {2, 0, 0}});
  lines.Nodes().Items(1).Color().SetColorVector(Red);
  lines.SetNodeSize(2);
  lines.SetNodesAspect(TLineNodesAspect::lnaCube);
  RecordingGL rec;
  std::vector<std::string> calls = Emit(lines, rec);
  // Cube markers take each node's colour through glColor3f in node order: node 0 keeps the blue it
  // was created with, and node 1 was set to red. The last translation moves to node 1 at x = 2.
  // NodeSize 2 gives corners at ±1, such as (1, -1, -1).
  EXPECT_EQ(rec.CallsTo("glColor3f"), (std::vector<std::string>{"glColor3f(0, 0, 1)", "glColor3f(1, 0, 0)"}));
  EXPECT_EQ(rec.CallsTo("glTranslatef").back(), "glTranslatef(2, 0, 0)");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "glVertex3f(1, -1, -1)"), calls.end()) << "a cube of side 2";

  lines.SetNodesAspect(TLineNodesAspect::lnaDodecahedron);
  // Emit clears the recorder, so the counts below cover only the dodecahedron pass. 1 + 2 × 12
  // glBegin calls is the one line strip plus 12 per node for two nodes. The size reaches GL as a
  // scale, and the colour as the front diffuse material.
  calls = Emit(lines, rec);
  EXPECT_EQ(rec.Count("glBegin"), 1u + 2 * 12);
  EXPECT_EQ(rec.CallsTo("glScalef").front(), "glScalef(2, 2, 2)");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "glMaterialfv(GL_FRONT, GL_DIFFUSE, [1, 0, 0, 1])"), calls.end());
  EXPECT_EQ(rec.Count("glPushMatrix"), rec.Count("glPopMatrix"));
}

TEST(Lines, ANodeColourChangeCarriesOverToNodesStillShowingTheOldOne) {
  TDrawingFixture f;
  auto &lines = f.Add<TLines>("Lines1");
  AddNodes(lines.Nodes(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  lines.Nodes().Items(1).Color().SetColorVector(Green);
  TGLColor red(nullptr);
  red.SetColorVector(Red);
  // SetNodeColor recolours only the nodes still showing the old node colour. Nodes 0 and 2 turn
  // red, node 1 keeps its own green, and later nodes start red.
  lines.SetNodeColor(red);
  EXPECT_EQ(lines.Nodes().Items(0).Color().ColorVector(), Red);
  EXPECT_EQ(lines.Nodes().Items(1).Color().ColorVector(), Green);
  EXPECT_EQ(lines.Nodes().Add().Color().ColorVector(), Red) << "a new node starts with the node colour";

  // Copying a lines node keeps its coordinates and its colour.
  TGLLinesNodes other(&lines);
  // A node in a separate collection, owned by the same lines, copies node 1 through Assign.
  TGLLinesNode &copy = other.Add();
  copy.Assign(&lines.Nodes().Items(1));
  EXPECT_EQ(copy.X(), 1);
  EXPECT_EQ(copy.Color().ColorVector(), Green);
}

TEST(Lines, SettersKeepValuesInRangeAndMarkTheStructure) {
  TDrawingFixture f;
  auto &lines = f.Add<TLines>("Lines1");
  auto &polygon = f.Add<TPolygon>("Polygon1");
  struct Case {
    const char *name;
    std::function<void()> change;
    std::function<bool()> holds;
    TGLBaseSceneObject *object;
  };
  // The cases run in order on the same two objects, and later ones rely on earlier ones. "a node
  // recoloured" uses the node that "a node moved" added, because the lines start with none. "a
  // polygon node moved" and "deleted" act on the single node that "a polygon node added" created,
  // which leaves a count of zero.
  const Case cases[] = {
      {"NodeSize -1 stores 1", [&] { lines.SetNodeSize(-1); }, [&] { return lines.NodeSize() == 1; }, &lines},
      {"Division 0 stores 1", [&] { lines.SetDivision(0); }, [&] { return lines.Division() == 1; }, &lines},
      {"a node moved",
       [&] {
         AddNodes(lines.Nodes(), {{1, 2, 3}});
       },
       [] { return true; }, &lines},
      {"a node recoloured", [&] { lines.Nodes().Items(0).Color().SetRed(0.5f); }, [] { return true; }, &lines},
      {"polygon Division -5 stores 1", [&] { polygon.SetDivision(-5); }, [&] { return polygon.Division() == 1; },
       &polygon},
      {"a polygon node added", [&] { polygon.Nodes().Add(); }, [] { return true; }, &polygon},
      {"a polygon node moved", [&] { polygon.Nodes().Items(0).SetY(4); }, [] { return true; }, &polygon},
      {"a polygon node deleted", [&] { polygon.Nodes().Delete(0); }, [&] { return polygon.Nodes().Count() == 0; },
       &polygon},
      {"polygon parts", [&] { polygon.SetParts({TPolygonPart::ppTop}); }, [] { return true; }, &polygon},
  };
  RecordingGL rec;
  // glGenLists answers 1, so Render gets a non-zero list name to compile into.
  rec.SetReturn("glGenLists", 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TRenderContextInfo rci;
    c.object->Render(rci); // compiles the list and clears the mark
    // The mark must be clear before the change; otherwise the check after the change would prove
    // nothing.
    ASSERT_FALSE(c.object->Changes().Contains(TChange::chStructure));
    c.change();
    EXPECT_TRUE(c.holds());
    EXPECT_TRUE(c.object->Changes().Contains(TChange::chStructure));
  }
}

TEST(Drawing, EachClassIsWrittenReadAndWrittenAgainToTheSameText) {
  TDrawingFixture f;
  auto &plain = f.Add<TLines>("Lines1");
  AddNodes(plain.Nodes(), {{1, 0, 0}, {0, 2, 0}});
  auto &styled = f.Add<TLines>("Lines2");
  AddNodes(styled.Nodes(), {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}});
  TGLColor red(nullptr);
  red.SetColorVector(Red);
  styled.SetNodeColor(red);
  styled.Nodes().Items(1).Color().SetColorVector(Blue); // the old node colour, now its own
  styled.LineColor().SetColorVector(Green);
  styled.SetLinePattern(0x0F0F);
  styled.SetLineWidth(2.5f);
  styled.SetAntiAliased(true);
  styled.SetNodesAspect(TLineNodesAspect::lnaDodecahedron);
  styled.SetNodeSize(0.25f);
  styled.SetDivision(4);
  styled.SetSplineMode(TLineSplineMode::lsmCubicSpline);
  styled.SetOptions({TLinesOption::loUseNodeColorForLines});
  auto &polygon = f.Add<TPolygon>("Polygon1");
  AddNodes(polygon.Nodes(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  polygon.SetParts({TPolygonPart::ppBottom});
  polygon.SetSplineMode(TLineSplineMode::lsmCubicSpline);
  polygon.SetDivision(3);
  polygon.Material().FrontProperties().Diffuse().SetGreen(0.5f);
  f.Add<TPolygon>("Polygon2");

  // LinePattern 0x0F0F is written in decimal as 3855. Sets appear in brackets and enums by name.
  // Each fragment is reported with the whole text when it is missing.
  const std::string text = WriteDescription(*f.Root);
  for (const char *expected :
       {"NodesAspect = lnaDodecahedron", "Options = [loUseNodeColorForLines]", "Parts = [ppBottom]",
        "SplineMode = lsmCubicSpline", "LinePattern = 3855", "NodeColor.Color = {"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  TComponent form(nullptr);
  form.SetName("Form1");
  // Reading into a fresh form and writing it again must reproduce the text exactly, so nothing
  // written is lost or changed on reading.
  ReadDescription(text, form);
  EXPECT_EQ(WriteDescription(form), text);
  // dynamic_cast to a reference throws std::bad_cast if the component named Lines2 was read back
  // as another class.
  auto &read = dynamic_cast<TLines &>(*form.FindComponent("Lines2"));
  ASSERT_EQ(read.Nodes().Count(), 3);
  EXPECT_EQ(read.Nodes().Items(0).Color().ColorVector(), Red);
  EXPECT_EQ(read.Nodes().Items(1).Color().ColorVector(), Blue) << "a node's own colour survives";
  EXPECT_EQ(read.Nodes().Items(2).Z(), 3);
  // The read lines carry later node colour changes over as the written ones do.
  TGLColor green(nullptr);
  green.SetColorVector(Green);
  // Node 1 keeps blue because it no longer matches the node colour being replaced, which is red
  // after reading.
  read.SetNodeColor(green);
  EXPECT_EQ(read.Nodes().Items(0).Color().ColorVector(), Green);
  EXPECT_EQ(read.Nodes().Items(1).Color().ColorVector(), Blue);
  auto &readPolygon = dynamic_cast<TPolygon &>(*form.FindComponent("Polygon1"));
  EXPECT_EQ(readPolygon.Parts(), TPolygonParts{TPolygonPart::ppBottom});
  EXPECT_EQ(readPolygon.Nodes().Count(), 3);
}

TEST(Drawing, CopiesTakeWhatEachClassCopies) {
  TDrawingFixture f;
  auto &source = f.Add<TLines>("Lines1");
  AddNodes(source.Nodes(), {{1, 0, 0}, {0, 2, 0}});
  TGLColor red(nullptr);
  red.SetColorVector(Red);
  source.SetNodeColor(red);
  source.Nodes().Items(1).Color().SetColorVector(Blue);
  source.SetDivision(3);
  source.SetNodeSize(4);
  source.SetLineWidth(2);
  source.Position().SetX(7);
  auto &copy = f.Add<TLines>("Lines2");
  // Assign copies the nodes with their colours, Division and LineWidth. The assertions show it
  // leaves NodeSize at its default of 1 and the position at 0, even though the source has 4 and 7.
  copy.Assign(&source);
  ASSERT_EQ(copy.Nodes().Count(), 2);
  EXPECT_EQ(copy.Nodes().Items(0).Color().ColorVector(), Red);
  EXPECT_EQ(copy.Nodes().Items(1).Color().ColorVector(), Blue);
  EXPECT_EQ(copy.Division(), 3);
  EXPECT_EQ(copy.LineWidth(), 2);
  EXPECT_EQ(copy.NodeSize(), 1) << "NodeSize is not copied";
  EXPECT_EQ(copy.Position().X(), 0) << "nor is the placement";

  auto &polygon = f.Add<TPolygon>("Polygon1");
  AddNodes(polygon.Nodes(), {{1, 0, 0}, {0, 2, 0}, {0, 0, 1}});
  polygon.SetParts({TPolygonPart::ppTop});
  auto &polygonCopy = f.Add<TPolygon>("Polygon2");
  // For a polygon, Assign carries over both the nodes and Parts.
  polygonCopy.Assign(&polygon);
  EXPECT_EQ(polygonCopy.Nodes().Count(), 3);
  EXPECT_EQ(polygonCopy.Parts(), TPolygonParts{TPolygonPart::ppTop});
}

TEST(Drawing, MalformedDescriptionsAreRefusedNamingTheLine) {
  TDrawingFixture f;
  struct Case {
    const char *object;
    const char *property;
    const char *message;
  };
  const Case cases[] = {
      {"TLines", "NodesAspect = lnaSphere", "Line 4: unknown value lnaSphere for NodesAspect"},
      {"TLines", "LinePattern = 65536", "Line 4: integer 65536 out of range for LinePattern (0..65535)"},
      {"TLines", "Division = 'ten'", "Line 4: expected an integer for Division, found a string"},
      {"TLines", "Options = [loDashed]", "Line 4: unknown value loDashed for Options"},
      {"TLines", "Nodes = <item W = 1 end>", "Line 4: unknown property W of TGLLinesNode"},
      {"TLines", "Nodes = <item Color.Color = {00} end>", "Line 4: cannot read Color.Color"},
      {"TLines", "NodeSize = True", "Line 4: expected a number for NodeSize"},
      {"TPolygon", "Parts = [ppTop, ppSide]", "Line 4: unknown value ppSide for Parts"},
      {"TPolygon", "SplineMode = 2", "Line 4: "},
      {"TPolygon", "LineColor.Color = {0000803F0000803F0000803F0000803F}", "Line 4: unknown property LineColor"},
      {"TPolygon", "Nodes = <item X = 1", "Line 6: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.property);
    const std::string text = std::string("object Form1: TComponent\n  object GLStage1: TGLStage\n    object X1: ") +
                             c.object + "\n      " + c.property + "\n    end\n  end\nend\n";
    // If ReadDescription throws nothing, this text stays in place, starts_with fails, and the
    // failure shows "no error".
    std::string message = "no error";
    try {
      TComponent form(nullptr);
      form.SetName("Form1");
      ReadDescription(text, form);
    } catch (const EReadError &e) {
      message = e.Message();
    }
    EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
}

// Outline nodes: change forwarding with update brackets, display names, stored values, the
// spline through them, and a two-node outline that draws nothing.
#include "components/properties.h"
#include "geometry/nodes.h"
#include "geometry/update_able.h"
#include "platform/exception.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

namespace {

// Keeps every sender passed to SignalChange in Senders instead of acting on it, so a test can
// count the signals and see which object sent each one.
class TCountingComponent : public TGLUpdateAbleComponent {
public:
  using TGLUpdateAbleComponent::TGLUpdateAbleComponent;
  void SignalChange(TPersistent *sender) override { Senders.push_back(sender); }
  std::vector<TPersistent *> Senders;
};

struct NodesFixture : ::testing::Test {
  TCountingComponent owner{nullptr};
  // The nodes get the counting component as owner, so a node change reaches owner.Senders.
  TGLNodes nodes{&owner};

  // Adds the nodes inside one update bracket and then empties Senders. Each test therefore starts
  // with no recorded signals from its setup.
  void AddNodes(std::initializer_list<TVector3> points) {
    nodes.BeginUpdate();
    for (const TVector3 &p : points) {
      TGLNode &node = nodes.Add();
      node.SetX(p[0]);
      node.SetY(p[1]);
      node.SetZ(p[2]);
    }
    nodes.EndUpdate();
    // The clearing has to come after EndUpdate, because closing the bracket can itself record a
    // signal.
    owner.Senders.clear();
  }
};

TEST_F(NodesFixture, ACoordinateChangeSignalsTheOwnerWithTheCollection) {
  AddNodes({{0, 0, 0}});
  nodes.Items(0).SetY(2);
  // The change is made on a node, but the owner sees the collection as the sender.
  EXPECT_EQ(owner.Senders, std::vector<TPersistent *>{&nodes});
}

// Two nested brackets and two changes on different nodes give exactly one signal, and only when
// the outer bracket closes.
TEST_F(NodesFixture, UpdateBracketsMergeChangesIntoOneSignal) {
  AddNodes({{0, 0, 0}, {1, 1, 1}});
  nodes.BeginUpdate();
  nodes.BeginUpdate();
  nodes.Items(0).SetX(5);
  nodes.Items(1).SetZ(5);
  nodes.EndUpdate();
  EXPECT_TRUE(owner.Senders.empty()) << "an inner EndUpdate does not signal";
  nodes.EndUpdate();
  EXPECT_EQ(owner.Senders, std::vector<TPersistent *>{&nodes});
}

// With a null owner there is no one to signal. The setter still stores the value and does not
// throw.
TEST(Nodes, WithoutAComponentOwnerChangesGoNowhere) {
  TGLNodes nodes(nullptr);
  TGLNode &node = nodes.Add();
  EXPECT_NO_THROW(node.SetX(1));
  EXPECT_EQ(node.X(), 1);
}

TEST_F(NodesFixture, DisplayNameShowsFourDecimals) {
  AddNodes({{1, -2.5f, 1.0f / 3}});
  // Each value shows four decimals and they are joined by "; ". For example, 1/3 shows as 0.3333
  // and -2.5 as -2.5000.
  EXPECT_EQ(nodes.Items(0).DisplayName(), "1.0000; -2.5000; 0.3333");
}

// X is 0 and is not stored. Y is 2 and Z is -1, and both are stored, so a negative value counts as
// non-zero.
TEST_F(NodesFixture, OnlyNonZeroCoordinatesAreStored) {
  AddNodes({{0, 2, -1}});
  TPropertyPublisher publisher;
  nodes.Items(0).PublishProperties(publisher);
  EXPECT_FALSE(publisher.Find("X")->IsStored());
  EXPECT_TRUE(publisher.Find("Y")->IsStored());
  EXPECT_TRUE(publisher.Find("Z")->IsStored());
}

TEST_F(NodesFixture, AssignCopiesAllFourComponents) {
  AddNodes({{1, 2, 3}, {0, 0, 0}});
  nodes.Items(1).Assign(&nodes.Items(0));
  // Values has four components. The fourth one compares as 0 here.
  EXPECT_EQ(nodes.Items(1).Values(), (TVector4{1, 2, 3, 0}));
  TGLNodes other(nullptr);
  // The source must be a node. Passing a whole TGLNodes throws EConvertError.
  EXPECT_THROW(nodes.Items(1).Assign(&other), EConvertError);
}

TEST_F(NodesFixture, TheSplinePassesThroughTheNodesInOrder) {
  AddNodes({{0, 0, 0}, {1, 2, 3}, {4, -1, 2}});
  const std::unique_ptr<TCubicSpline> spline = nodes.MakeSpline();
  // The spline gets one point per node, and its parameter is the node index, so evaluating at i
  // returns node i.
  ASSERT_EQ(spline->PointCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TVector3 p = spline->EvaluateVector3(static_cast<float>(i));
    EXPECT_FLOAT_EQ(p[0], nodes.Items(i).X());
    EXPECT_FLOAT_EQ(p[1], nodes.Items(i).Y());
    EXPECT_FLOAT_EQ(p[2], nodes.Items(i).Z());
  }
}

TEST_F(NodesFixture, FewerThanThreeNodesDrawNothingAndMakeNoTessellator) {
  AddNodes({{0, 0, 0}, {1, 0, 0}});
  RecordingGL gl;
  const TVector3 normal{0, 0, 1};
  nodes.RenderTessellated(true, &normal, 4, true);
  // Two nodes are one short of the three the test name asks for. Even with a normal and four
  // divisions given, not a single GL or GLU call is recorded.
  EXPECT_TRUE(gl.Calls().empty());
}

} // namespace

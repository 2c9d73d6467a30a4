#include "geometry/outline_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <queue>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

// Outline points are snapped to a grid of at most this many steps across their larger extent,
// so that every test below is exact: sides of lines in 64-bit integers (below 2^40), and where
// two edges cross as fractions whose comparisons stay below 2^100 in 128-bit integers. The
// sweep never sees two answers to one question.
constexpr int kGridBits = 19;
constexpr double kGridSteps = 1 << kGridBits;

__extension__ using TWide = __int128;

struct TPoint2 {
  std::int64_t X;
  std::int64_t Y;
  bool operator==(const TPoint2 &) const = default;
  bool operator<(const TPoint2 &other) const { return X != other.X ? X < other.X : Y < other.Y; }
};

// Twice the signed area of a, b, c: positive when c lies left of the line from a to b.
std::int64_t Orientation(const TPoint2 &a, const TPoint2 &b, const TPoint2 &c) {
  return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

int Sign(std::int64_t value) { return (value > 0) - (value < 0); }

// An edge from its lower point to its upper one (x, then y): the sweep meets Left first.
struct TEdge {
  TPoint2 Left;
  TPoint2 Right;
};

bool Cross(const TEdge &e, const TEdge &f) {
  return Sign(Orientation(e.Left, e.Right, f.Left)) * Sign(Orientation(e.Left, e.Right, f.Right)) < 0 &&
         Sign(Orientation(f.Left, f.Right, e.Left)) * Sign(Orientation(f.Left, f.Right, e.Right)) < 0;
}

// The outline projected on the plane it faces most and snapped to the grid; non-finite
// coordinates are taken as the grid's origin.
std::vector<TPoint2> GridPoints(std::span<const TVector3> outline) {
  const std::size_t n = outline.size();
  // The outline's normal (Newell's sum); dropping its largest axis keeps the most area.
  double normal[3] = {0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    const TVector3 &p = outline[i];
    const TVector3 &q = outline[(i + 1) % n];
    normal[0] += (static_cast<double>(p[1]) - q[1]) * (static_cast<double>(p[2]) + q[2]);
    normal[1] += (static_cast<double>(p[2]) - q[2]) * (static_cast<double>(p[0]) + q[0]);
    normal[2] += (static_cast<double>(p[0]) - q[0]) * (static_cast<double>(p[1]) + q[1]);
  }
  int drop = 2;
  if (std::fabs(normal[0]) > std::fabs(normal[1]) && std::fabs(normal[0]) > std::fabs(normal[2]))
    drop = 0;
  else if (std::fabs(normal[1]) > std::fabs(normal[2]))
    drop = 1;
  const int u = drop == 0 ? 1 : 0;
  const int v = drop == 2 ? 1 : 2;

  double low[2] = {HUGE_VAL, HUGE_VAL};
  double high[2] = {-HUGE_VAL, -HUGE_VAL};
  for (const TVector3 &p : outline)
    for (int axis = 0; axis < 2; ++axis)
      if (const double value = p[axis == 0 ? u : v]; std::isfinite(value)) {
        low[axis] = std::min(low[axis], value);
        high[axis] = std::max(high[axis], value);
      }
  // A power of two, so that outlines on a coarser grid (whole numbers, say) keep every point
  // exactly where it was, and with it every touch and every line through three points.
  const double extent = std::max(high[0] - low[0], high[1] - low[1]);
  double scale = 0;
  if (extent > 0 && std::isfinite(extent)) {
    int exponent = 0;
    std::frexp(extent, &exponent);
    scale = std::ldexp(1.0, kGridBits - exponent);
  }
  auto snap = [&](double value, int axis) -> std::int64_t {
    const double step = (value - low[axis]) * scale;
    return std::isfinite(step) ? std::llround(std::clamp(step, 0.0, kGridSteps)) : 0;
  };
  std::vector<TPoint2> points(n);
  for (std::size_t i = 0; i < n; ++i)
    points[i] = {snap(outline[i][u], 0), snap(outline[i][v], 1)};
  return points;
}

// The edges that cut the sweep line, from the lowest up: a treap whose nodes hold edge
// numbers. Its order is only ever set by the sweep (inserting where the comparisons lead,
// swapping neighbours), never by a comparison it keeps relying on, so imprecise input can
// make a count approximate but cannot break the structure.
class TSweepLine {
public:
  static constexpr int None = -1;

  explicit TSweepLine(std::size_t edges) : m_NodeOf(edges, None) {}

  // below(edge, other): edge goes below other where it enters the sweep.
  template <class Below> void Insert(int edge, Below below) {
    const int node = static_cast<int>(m_Nodes.size());
    m_Nodes.push_back({edge, static_cast<std::uint32_t>(m_Random()), None, None, None});
    m_NodeOf[edge] = node;
    if (m_Root == None) {
      m_Root = node;
      return;
    }
    int at = m_Root;
    for (;;) {
      int &child = below(edge, m_Nodes[at].Edge) ? m_Nodes[at].Low : m_Nodes[at].High;
      if (child == None) {
        child = node;
        m_Nodes[node].Parent = at;
        break;
      }
      at = child;
    }
    while (m_Nodes[node].Parent != None && m_Nodes[m_Nodes[node].Parent].Priority < m_Nodes[node].Priority)
      RotateUp(node);
  }

  void Erase(int edge) {
    const int node = m_NodeOf[edge];
    while (m_Nodes[node].Low != None || m_Nodes[node].High != None) {
      const int low = m_Nodes[node].Low, high = m_Nodes[node].High;
      RotateUp(high == None || (low != None && m_Nodes[low].Priority > m_Nodes[high].Priority) ? low : high);
    }
    Link(m_Nodes[node].Parent, node, None);
    m_NodeOf[edge] = None;
  }

  // The neighbour below or above the edge, None at either end.
  int Below(int edge) const { return EdgeAt(Step(m_NodeOf[edge], &TNode::Low, &TNode::High)); }
  int Above(int edge) const { return EdgeAt(Step(m_NodeOf[edge], &TNode::High, &TNode::Low)); }

  // lower lies just below upper; afterwards upper lies just below lower.
  void Swap(int lower, int upper) {
    std::swap(m_Nodes[m_NodeOf[lower]].Edge, m_Nodes[m_NodeOf[upper]].Edge);
    std::swap(m_NodeOf[lower], m_NodeOf[upper]);
  }

private:
  struct TNode {
    int Edge;
    std::uint32_t Priority;
    int Low;
    int High;
    int Parent;
  };

  int EdgeAt(int node) const { return node == None ? None : m_Nodes[node].Edge; }

  // The in-order neighbour on the side of `toward` (Low: the one below).
  int Step(int node, int TNode::*toward, int TNode::*away) const {
    if (m_Nodes[node].*toward != None) {
      node = m_Nodes[node].*toward;
      while (m_Nodes[node].*away != None)
        node = m_Nodes[node].*away;
      return node;
    }
    int parent = m_Nodes[node].Parent;
    while (parent != None && m_Nodes[parent].*toward == node) {
      node = parent;
      parent = m_Nodes[node].Parent;
    }
    return parent;
  }

  // Makes child take old's place under parent (None: at the root).
  void Link(int parent, int old, int child) {
    if (parent == None)
      m_Root = child;
    else if (m_Nodes[parent].Low == old)
      m_Nodes[parent].Low = child;
    else
      m_Nodes[parent].High = child;
    if (child != None)
      m_Nodes[child].Parent = parent;
  }

  void RotateUp(int node) {
    const int parent = m_Nodes[node].Parent;
    Link(m_Nodes[parent].Parent, parent, node);
    if (m_Nodes[parent].Low == node) {
      m_Nodes[parent].Low = m_Nodes[node].High;
      if (m_Nodes[parent].Low != None)
        m_Nodes[m_Nodes[parent].Low].Parent = parent;
      m_Nodes[node].High = parent;
    } else {
      m_Nodes[parent].High = m_Nodes[node].Low;
      if (m_Nodes[parent].High != None)
        m_Nodes[m_Nodes[parent].High].Parent = parent;
      m_Nodes[node].Low = parent;
    }
    m_Nodes[parent].Parent = node;
  }

  std::vector<TNode> m_Nodes;
  std::vector<int> m_NodeOf;
  int m_Root = None;
  std::minstd_rand m_Random{1};
};

// Where two edges cross: the point (X / Denominator, Y / Denominator), Denominator > 0.
struct TCrossingEvent {
  TWide X;
  TWide Y;
  TWide Denominator;
  int Lower;
  int Upper;

  // Later in the sweep's order (x, then y) than the point (x / d, y / d), d > 0.
  bool After(TWide x, TWide y, TWide d) const {
    const TWide ownX = X * d, otherX = x * Denominator;
    return ownX != otherX ? ownX > otherX : Y * d > y * Denominator;
  }
  bool operator>(const TCrossingEvent &other) const { return After(other.X, other.Y, other.Denominator); }
};

} // namespace

std::int64_t CountOutlineCrossings(std::span<const TVector3> outline, std::int64_t limit) {
  const std::size_t n = outline.size();
  if (n < 4)
    return 0;
  const std::vector<TPoint2> points = GridPoints(outline);
  std::vector<TEdge> edges;
  edges.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TPoint2 &a = points[i], &b = points[(i + 1) % n];
    // A point given twice makes an edge of no length, which crosses nothing.
    if (a != b)
      edges.push_back(a < b ? TEdge{a, b} : TEdge{b, a});
  }

  // A sweep from left to right (Bentley and Ottmann): only edges next to each other on the
  // sweep line can cross next, so each crossing is found when two edges become neighbours,
  // in time that grows with n log n and the crossings counted, which stop at limit + 1.
  struct TEndEvent {
    TPoint2 At;
    bool Enters;
    int Edge;
  };
  std::vector<TEndEvent> ends;
  ends.reserve(2 * edges.size());
  for (std::size_t e = 0; e < edges.size(); ++e) {
    ends.push_back({edges[e].Left, true, static_cast<int>(e)});
    ends.push_back({edges[e].Right, false, static_cast<int>(e)});
  }
  // At one point, the edges that leave go first, so that those that enter find their place
  // among the edges that pass through.
  std::ranges::sort(
      ends, [](const TEndEvent &a, const TEndEvent &b) { return a.At != b.At ? a.At < b.At : a.Enters < b.Enters; });

  TSweepLine sweep(edges.size());
  std::priority_queue<TCrossingEvent, std::vector<TCrossingEvent>, std::greater<>> crossings;
  std::unordered_set<std::uint64_t> crossed;
  auto pairKey = [](int a, int b) {
    return static_cast<std::uint64_t>(std::min(a, b)) << 32 | static_cast<std::uint32_t>(std::max(a, b));
  };
  // Two new neighbours, lower just below upper: they meet ahead when the lower one rises
  // faster, the only way it can come to lie above.
  auto neighbours = [&](int lower, int upper) {
    if (lower == TSweepLine::None || upper == TSweepLine::None)
      return;
    const TEdge &l = edges[lower], &u = edges[upper];
    const TPoint2 dl{l.Right.X - l.Left.X, l.Right.Y - l.Left.Y};
    const TPoint2 du{u.Right.X - u.Left.X, u.Right.Y - u.Left.Y};
    if (du.X * dl.Y - du.Y * dl.X <= 0 || !Cross(l, u) || crossed.contains(pairKey(lower, upper)))
      return;
    // The crossing is l.Left + dl * along / denominator, with denominator > 0 by the test above.
    const TWide denominator = du.X * dl.Y - du.Y * dl.X;
    const TWide along = (u.Left.Y - l.Left.Y) * du.X - (u.Left.X - l.Left.X) * du.Y;
    crossings.push(
        {l.Left.X * denominator + along * dl.X, l.Left.Y * denominator + along * dl.Y, denominator, lower, upper});
  };
  // Where edge enters the sweep, at its left point: below other or above it.
  auto below = [&](int edge, int other) {
    const TEdge &e = edges[edge], &o = edges[other];
    if (const std::int64_t side = Orientation(o.Left, o.Right, e.Left); side != 0)
      return side < 0;
    // It starts on the other edge: its direction decides.
    return Orientation(o.Left, o.Right, e.Right) < 0;
  };

  std::int64_t count = 0;
  std::size_t next = 0;
  while (next < ends.size() || !crossings.empty()) {
    // Edges that cross at a point swap before edges end or begin there, so that those that
    // begin find them in their order beyond it.
    const bool crossingFirst =
        !crossings.empty() && (next == ends.size() || !crossings.top().After(ends[next].At.X, ends[next].At.Y, 1));
    if (crossingFirst) {
      const TCrossingEvent event = crossings.top();
      crossings.pop();
      // Only neighbours swap; an event for edges that have come apart since is old news.
      if (sweep.Above(event.Lower) != event.Upper || crossed.contains(pairKey(event.Lower, event.Upper)))
        continue;
      crossed.insert(pairKey(event.Lower, event.Upper));
      if (++count > limit)
        return count;
      sweep.Swap(event.Lower, event.Upper);
      neighbours(sweep.Below(event.Upper), event.Upper);
      neighbours(event.Lower, sweep.Above(event.Lower));
      continue;
    }
    const TEndEvent &end = ends[next++];
    if (end.Enters) {
      sweep.Insert(end.Edge, below);
      neighbours(sweep.Below(end.Edge), end.Edge);
      neighbours(end.Edge, sweep.Above(end.Edge));
    } else {
      const int lower = sweep.Below(end.Edge), upper = sweep.Above(end.Edge);
      sweep.Erase(end.Edge);
      neighbours(lower, upper);
    }
  }
  return count;
}

// The outline of a polygon or line object: an owned collection of X, Y, Z points.
//
// TGLNodes is owned by its scene object (the collection's owner) and owns its TGLNode items.
// Setting a coordinate of a node, and adding, deleting or clearing nodes, call NodesChanged,
// which, outside BeginUpdate/EndUpdate brackets, signals the owning component (SignalChange
// with the collection as sender); an EndUpdate that closes the last bracket signals once.
//
// RenderTessellated draws the outline as one filled polygon through the GLU tessellator of the
// entry-point table, optionally smoothed by a cubic spline through the nodes. It needs a
// current rendering context.
#pragma once

#include "components/collection.h"
#include "geometry/spline.h"
#include "geometry/vector_types.h"
#include "platform/exception.h"

#include <cstdint>
#include <memory>
#include <string>

class TGLUpdateAbleComponent;

class TGLNode : public TCollectionItem {
public:
  explicit TGLNode(TCollection *collection);

  // Copies all four components of another TGLNode, without a report; any other source
  // raises EConvertError.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  // "x; y; z" with four decimals each.
  std::string DisplayName() const override;

  float X() const { return m_Coords[0]; }
  float Y() const { return m_Coords[1]; }
  float Z() const { return m_Coords[2]; }
  void SetX(float value) { SetCoordinate(0, value); }
  void SetY(float value) { SetCoordinate(1, value); }
  void SetZ(float value) { SetCoordinate(2, value); }
  // Stores component index (0..2) and tells the collection.
  void SetCoordinate(int index, float value);

  // X, Y, Z and a fourth component that only assignment changes.
  const TVector4 &Values() const { return m_Coords; }

private:
  TVector4 m_Coords{};
};

// What one outline may hand the GLU tessellator: points, and crossings of the outline with
// itself (each one a vertex GLU adds). GLU's sweep takes time that grows with the square of
// the crossings (a zig-zag closed across its teeth: 2048 crossings take a quarter of a second,
// 16384 a minute), and with the square of the points when its sweep line cuts many edges at
// once even without a crossing (a comb of long teeth: 16384 points take 0.4 s, 65536 seven
// seconds); a circle of 65536 points fills in a tenth of a second. The crossings are counted
// before GLU sees the outline, in time that grows with n log n.
inline constexpr std::int64_t MaxTessellatedVertices = 1 << 14;
inline constexpr std::int64_t MaxTessellatedCrossings = 1 << 11;

// The outline points for nodes with divisions steps between two of them (the nodes themselves
// for divisions <= 1), computed without overflow.
std::int64_t TessellatedVertexCount(int nodes, int divisions);

class ETessellationBudget : public Exception {
public:
  using Exception::Exception;
};

class TGLNodes : public TCollection {
public:
  // Items are TGLNode unless the factory makes a class derived from it.
  explicit TGLNodes(TPersistent *owner, TItemFactory factory = ItemFactory<TGLNode>());

  // Signals the owning component, unless an update bracket is open or the owner is not one.
  virtual void NodesChanged();

  TGLNode &Items(int index) const { return ItemsAs<TGLNode>(index); }
  TGLNode &Add() { return static_cast<TGLNode &>(TCollection::Add()); }

  // A spline through the X, Y and Z of the nodes, in order; the caller owns it.
  std::unique_ptr<TCubicSpline> MakeSpline() const;

  // Draws the outline as one filled polygon; nothing with fewer than 3 nodes. Textured: each
  // vertex also gets its x, y as texture coordinates. normal: sent as the current normal and
  // the polygon normal when given. divisions > 1: the outline follows the spline with that
  // many steps between two nodes. reversed: the nodes are fed from last to first.
  // A tessellation error raises a failed assertion "<number>: <GLU's text>" once the polygon
  // is finished. An outline of more than MaxTessellatedVertices points, or crossing itself
  // more than MaxTessellatedCrossings times, is refused before any drawing with
  // ETessellationBudget.
  void RenderTessellated(bool textured, const TVector3 *normal, int divisions, bool reversed) const;

protected:
  // Adding, deleting or clearing nodes changes the outline as much as moving one does; the
  // collection calls this outside update brackets and once when the last bracket closes.
  void Update(TCollectionItem *item) override;

private:
  TGLUpdateAbleComponent *m_OwnerComponent;
};

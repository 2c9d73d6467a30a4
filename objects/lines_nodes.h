// The nodes of a lines object: outline nodes that also carry a colour.
//
// A TGLLinesNode starts with its lines' NodeColor and follows later NodeColor changes until it
// is given a colour of its own; a colour change of a node, like a move, rebuilds the lines'
// display list. TGLLinesNodes is owned by its TLines and owns its nodes.
#pragma once

#include "geometry/nodes.h"
#include "materials/color.h"

class TLines;

class TGLLinesNode : public TGLNode {
public:
  explicit TGLLinesNode(TCollection *collection);

  // From another lines node: its colour, then its coordinates; from a plain node the
  // coordinates.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  TGLColor &Color() { return m_Color; }
  const TGLColor &Color() const { return m_Color; }
  // Copies the colour's value.
  void SetColor(const TGLColor &color);

private:
  // The lines whose node colour the node started with, if any.
  TLines *Lines() const;

  TGLColor m_Color;
};

class TGLLinesNodes : public TGLNodes {
public:
  explicit TGLLinesNodes(TLines *owner);

  TGLLinesNode &Items(int index) const { return ItemsAs<TGLLinesNode>(index); }
  TGLLinesNode &Add() { return static_cast<TGLLinesNode &>(TCollection::Add()); }

  // Marks the owning lines' structure changed.
  void NodesChanged() override;

private:
  TLines *m_Lines;
};

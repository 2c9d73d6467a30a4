#include "objects/lines_nodes.h"

#include "components/properties.h"
#include "objects/lines.h"

TGLLinesNode::TGLLinesNode(TCollection *collection) : TGLNode(collection), m_Color(this) {
  if (TLines *lines = Lines())
    m_Color.InitializeColor(lines->NodeColor().ColorVector());
  m_Color.OnChange = [this](TPersistent *) {
    if (auto *nodes = dynamic_cast<TGLNodes *>(Collection()))
      nodes->NodesChanged();
  };
}

TLines *TGLLinesNode::Lines() const {
  return Collection() ? dynamic_cast<TLines *>(Collection()->GetOwner()) : nullptr;
}

void TGLLinesNode::Assign(const TPersistent *source) {
  if (const auto *other = dynamic_cast<const TGLLinesNode *>(source))
    SetColor(other->m_Color);
  TGLNode::Assign(source);
}

void TGLLinesNode::PublishProperties(TPropertyPublisher &publisher) {
  TGLNode::PublishProperties(publisher);
  // The colour's own default follows the lines' NodeColor (TLines keeps it so), so it is
  // written only when the node has a colour of its own.
  publisher.Object("Color", m_Color);
}

void TGLLinesNode::SetColor(const TGLColor &color) { m_Color.SetColorVector(color.ColorVector()); }

TGLLinesNodes::TGLLinesNodes(TLines *owner) : TGLNodes(owner, ItemFactory<TGLLinesNode>()), m_Lines(owner) {}

void TGLLinesNodes::NodesChanged() {
  if (m_Lines)
    m_Lines->MarkStructureChanged();
}

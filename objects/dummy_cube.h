// TDummyCube: a grouping node with no geometry of its own. It can show itself as a dotted wire
// cube, and it stands for its children when the scene sorts by distance (its reference point
// is theirs, averaged).
//
// It owns its edge colour, whose changes repaint the scene. Drawn immediately, every frame.
#pragma once

#include "materials/color.h"
#include "scene/stage_object.h"

// The 12 edges of a cube of edge `size` centred on the origin, in the colour (r, g, b),
// stippled and blended when asked. Lighting is off while they are drawn; every attribute it
// touches is restored.
void DrawWireCube(bool stippled, float r, float g, float b, float size);

class TDummyCube : public TGLImmaterialSceneObject {
public:
  explicit TDummyCube(TComponent *owner);

  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  TVector4 ReferencePoint() override;
  TVector4 HalfExtents() override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  float CubeSize() const { return m_CubeSize; }
  void SetCubeSize(float value);
  TGLColor &EdgeColor() { return m_EdgeColor; }
  const TGLColor &EdgeColor() const { return m_EdgeColor; }
  void SetEdgeColor(const TGLColor &color);
  bool VisibleAtRunTime() const { return m_VisibleAtRunTime; }
  void SetVisibleAtRunTime(bool value);

private:
  float m_CubeSize = 1;
  TGLColor m_EdgeColor;
  bool m_VisibleAtRunTime = false;
};

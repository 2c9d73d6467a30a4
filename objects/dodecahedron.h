// TDodecahedron: a regular dodecahedron of circumradius 0.3 x sqrt(3) around the origin, with
// flat faces. Compiled into the node's display list.
#pragma once

#include "scene/stage_object.h"

#include <array>

struct TDodecahedronFace {
  TVector3 Normal;
  std::array<TVector3, 5> Corners;
};

// The 12 faces of the unscaled solid (corners at distance sqrt(3)), each counter-clockwise
// seen from outside, its normal pointing out.
const std::array<TDodecahedronFace, 12> &DodecahedronFaces();

// The faces as triangle fans, scaled by 0.3; the matrix stack is left as it was.
void DrawDodecahedron();

class TDodecahedron : public TGLStageObject {
public:
  using TGLStageObject::TGLStageObject;
  void EmitGeometry(TRenderContextInfo &rci) override;
};

// TTeapot: the classic teapot of ten bicubic patches, drawn by OpenGL's evaluators with
// automatic normals and a texture map stretched over every patch. It stands on y = -0.25 (the
// patches' z axis turned up) at 0.15 of the patches' size. Compiled into the node's display
// list.
#pragma once

#include "scene/stage_object.h"

#include <array>
#include <cstdint>
#include <vector>

// 4 x 4 control points, row-major, three singles each: the layout of a two-dimensional vertex
// map with u stride 3 and v stride 12.
using TTeapotNet = std::array<float, 48>;

// The control nets in drawing order: for each patch its own net and its mirror across y = 0;
// for the first six patches (rim, body, lid, bottom), the two mirrors across x = 0 as well, so
// that they go all the way round.
std::vector<TTeapotNet> TeapotNets();

class TTeapot : public TGLStageObject {
public:
  using TGLStageObject::TGLStageObject;
  void EmitGeometry(TRenderContextInfo &rci) override;

  // The evaluator's grid resolution in both directions.
  std::int32_t GridResolution() const { return m_Grid; }

private:
  std::int32_t m_Grid = 5;
};

// The record one rendering pass hands down to every node, material and effect it draws.
//
// The scene creates and fills a TRenderContextInfo at the start of each pass and passes it by
// reference (as `rci`); it owns nothing and nobody keeps it after the pass. Drawing code reads
// where the eye is and the view's size; DrawChildren saves and restores ObjectsSorting around
// each level; materials switch capabilities through RenderStates (which the scene copies back
// to the viewer after the pass) and count fog suspensions in FogDisableCount, in pairs. Nodes
// reach the viewer, its camera and its list of after-effects through the record, so that
// drawing code needs none of the scene's upper classes.
#pragma once

#include "components/enumeration.h"
#include "geometry/render_state.h"
#include "geometry/vector_types.h"

#include <cstdint>
#include <vector>

class TGLCamera;
class TGLObjectEffect;
class TGLStageViewer;

// The order in which a node's children are drawn.
enum class TGLObjectsSorting : std::uint8_t {
  osInherited,           // the order in force at the parent's level
  osNone,                // list order
  osRenderFarthestFirst, // visible children by decreasing distance from the eye
  osRenderBlendedLast    // opaque children in list order, then blended ones farthest first
};
constexpr auto EnumNames(TGLObjectsSorting) {
  return MakeEnumNames("osInherited", "osNone", "osRenderFarthestFirst", "osRenderBlendedLast");
}

// What the camera's view covers, for drawing code that culls or adapts detail.
struct TClippingInfo {
  TVector4 Origin{};    // the eye position
  TVector4 Axis{};      // the view direction
  float ViewRadius = 0; // half the near-plane window's diagonal over the near distance
  float FarDistance = 0;
};

struct TRenderContextInfo {
  TGLObjectsSorting ObjectsSorting = TGLObjectsSorting::osInherited;
  TVector4 EyePosition{};
  TVector4 EyeDirection{}; // unit length over four components, w = 0
  TClippingInfo Clipping;
  std::int32_t ViewWidth = 0;
  std::int32_t ViewHeight = 0;
  TRenderStates RenderStates;
  std::int32_t FogDisableCount = 0;
  // What the pass draws for; null in a pass without a viewer. AfterEffects collects the
  // effects the viewer runs once the tree is drawn.
  TGLStageViewer *Viewer = nullptr;
  const TGLCamera *Camera = nullptr;
  std::vector<TGLObjectEffect *> *AfterEffects = nullptr;
};

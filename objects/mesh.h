// A scene node that draws its vertex list as one OpenGL primitive, sending position, normal,
// colour and texture point per vertex through one interleaved array and one draw call.
//
// A TMesh is owned by its parent once attached; it owns its vertex list. Mode and VertexMode
// mark the structure changed; so do added vertices, which reach the mesh through the list's
// report, so the display list always holds the current vertices. A new mesh holds one
// triangle: (1, 0, 0), (0, 1, 0), (0, 0, 1), normals (0, 0, 1), colour (0, 0, 0, 0).
#pragma once

#include "geometry/engine_warnings.h"
#include "objects/vertex_list.h"
#include "scene/stage_object.h"

#include <cstdint>

enum class TMeshMode : std::uint8_t { mmTriangleStrip, mmTriangleFan, mmTriangles, mmQuadStrip, mmQuads, mmPolygon };
constexpr auto EnumNames(TMeshMode) {
  return MakeEnumNames("mmTriangleStrip", "mmTriangleFan", "mmTriangles", "mmQuadStrip", "mmQuads", "mmPolygon");
}

// What each vertex sends: V position, N normal, C colour (with colour material), T texture
// point. vmVNT sends colours too, but without colour material. vmVT cannot be drawn.
enum class TVertexMode : std::uint8_t { vmV, vmVN, vmVNC, vmVNCT, vmVNT, vmVT };
constexpr auto EnumNames(TVertexMode) { return MakeEnumNames("vmV", "vmVN", "vmVNC", "vmVNCT", "vmVNT", "vmVT"); }

class TMesh : public TGLStageObject {
public:
  explicit TMesh(TComponent *owner);

  // From another mesh: its vertices, Mode and VertexMode only (no material, no placement).
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  void SignalChange(TPersistent *sender) override;
  // Fails with "Interleaved Array format not supported yet. Sorry." for vmVT, before sending
  // anything.
  void EmitGeometry(TRenderContextInfo &rci) override;
  // With vertex colours the list resets OpenGL's material each time it replays, out of the
  // material cache's sight: the cache is reset along with it.
  unsigned ListHandle(TRenderContextInfo &rci) override;

  TVertexList &Vertices() { return m_Vertices; }
  const TVertexList &Vertices() const { return m_Vertices; }
  TMeshMode Mode() const { return m_Mode; }
  void SetMode(TMeshMode value);
  TVertexMode VertexMode() const { return m_VertexMode; }
  void SetVertexMode(TVertexMode value);

private:
  TVertexList m_Vertices;
  TMeshMode m_Mode = TMeshMode::mmTriangleStrip;
  TVertexMode m_VertexMode = TVertexMode::vmVNCT;
  TWarnOnce m_BudgetCut;
};

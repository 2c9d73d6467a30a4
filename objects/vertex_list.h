// The vertices of a mesh: a growable array of 48-byte records laid out as OpenGL's
// GL_T2F_C4F_N3F_V3F interleaved format, so the array goes to OpenGL without conversion.
//
// Owned by its mesh, to which every added vertex is reported (ReportChange). The list can be
// locked: its records are then copied into driver memory for the vertex-array-range extension
// (GL_NV_vertex_array_range), and the ordinary block is kept aside until it is unlocked.
// Vertices never travel in descriptions.
#pragma once

#include "geometry/update_able.h"
#include "geometry/vector_types.h"

#include <cstdint>
#include <vector>

struct TVertexData {
  TVector2 TexPoint;
  TVector4 Color;
  TVector3 Normal;
  TVector3 Position;
};
static_assert(sizeof(TVertexData) == 48, "a vertex record is OpenGL's interleaved T2F_C4F_N3F_V3F");

class TVertexList : public TGLUpdateAbleObject {
public:
  // Records added to the capacity each time it runs out.
  static constexpr std::int32_t VertexGrowth = 256;

  explicit TVertexList(TPersistent *owner);
  ~TVertexList() override;

  // From another vertex list: its records, with the capacity fitted to their count and no
  // report. A locked list is unlocked first, so the copy always lands in ordinary memory.
  void Assign(const TPersistent *source) override;

  // Fails with "Cannot add to a locked list !" while locked, adding nothing.
  void AddVertex(const TVector3 &position, const TVector3 &normal, const TVector4 &color, float s, float t);

  std::int32_t Count() const { return static_cast<std::int32_t>(m_Block.size()); }
  std::int32_t Capacity() const { return m_Capacity; }
  const TVertexData &Vertex(int index) const { return VertexArray()[index]; }

  // The records in use: the driver-memory copy while locked, the ordinary block otherwise.
  const TVertexData *VertexArray() const { return m_DriverCopy ? m_DriverCopy : m_Block.data(); }
  // Where each field of the first record starts, for the interleaved-array call.
  const float *TexPointStart() const;
  const float *ColorStart() const;
  const float *NormalStart() const;
  const float *PositionStart() const;

  bool Locked() const { return m_DriverCopy != nullptr; }
  // Locking copies the records into driver memory; it does nothing without the extension or
  // when the driver has no memory to give. Unlocking frees that copy (changes to it are not
  // carried back) and returns to the ordinary block.
  void LockVertices(bool lock);
  // While locked: declare the driver copy as the vertex array range and enable it.
  void EnterVertexRange();
  // While locked: disable the vertex array range and flush it.
  void LeaveVertexRange();

private:
  std::vector<TVertexData> m_Block;
  std::int32_t m_Capacity = 0;
  // Memory from glXAllocateMemoryNV, freed only through glXFreeMemoryNV.
  TVertexData *m_DriverCopy = nullptr;
};

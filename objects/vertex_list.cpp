/*
 * Keeps a mesh's vertex records in a growable vector and can mirror them into NV driver memory:
 * LockVertices copies the block there, VertexArray then reads the copy, and EnterVertexRange and
 * LeaveVertexRange bracket drawing with it.
 */
#include "objects/vertex_list.h"

#include "opengl/entry_points.h"
#include "opengl/implementation_flags.h"
#include "platform/exception.h"

#include <cstring>

namespace {

constexpr const char *Unit = "GLMesh";

} // namespace

TVertexList::TVertexList(TPersistent *owner) : TGLUpdateAbleObject(owner) {}

// Unlocking here gives any driver copy back before the object goes.
TVertexList::~TVertexList() { LockVertices(false); }

void TVertexList::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TVertexList *>(source);
  if (!other) {
    TGLUpdateAbleObject::Assign(source);
    return;
  }
  if (other == this)
    return;
  LockVertices(false);
  std::vector<TVertexData> block;
  block.reserve(static_cast<std::size_t>(other->Count()));
  // Reads through VertexArray, so a locked source gives its driver copy.
  block.assign(other->VertexArray(), other->VertexArray() + other->Count());
  m_Block = std::move(block);
  m_Capacity = other->Count();
}

void TVertexList::AddVertex(const TVector3 &position, const TVector3 &normal, const TVector4 &color, float s, float t) {
  Assert(!Locked(), "Cannot add to a locked list !", Unit, 198);
  // Capacity grows in steps of 256 records: the 257th vertex raises it from 256 to 512.
  if (Count() == m_Capacity) {
    m_Capacity += VertexGrowth;
    m_Block.reserve(static_cast<std::size_t>(m_Capacity));
  }
  // Brace order follows the record's fields: texture point, colour, normal, position.
  m_Block.push_back(TVertexData{{s, t}, color, normal, position});
  ReportChange(this);
}

const float *TVertexList::TexPointStart() const { return VertexArray() ? VertexArray()->TexPoint.data() : nullptr; }
const float *TVertexList::ColorStart() const { return VertexArray() ? VertexArray()->Color.data() : nullptr; }
const float *TVertexList::NormalStart() const { return VertexArray() ? VertexArray()->Normal.data() : nullptr; }
const float *TVertexList::PositionStart() const { return VertexArray() ? VertexArray()->Position.data() : nullptr; }

void TVertexList::LockVertices(bool lock) {
  if (lock == Locked())
    return;
  if (!lock) {
    // Unlocking never depends on the flag: driver memory once taken is always given back.
    GL.glXFreeMemoryNV(m_DriverCopy);
    m_DriverCopy = nullptr;
    return;
  }
  // Without the extension or its allocator the list stays unlocked and no error is raised.
  if (!GL_NV_vertex_array_range || !GL.glXAllocateMemoryNV)
    return;
  const std::size_t bytes = m_Block.size() * sizeof(TVertexData);
  // Read and write frequency 0 and priority 0.5 are passed to the NV allocator.
  void *memory = GL.glXAllocateMemoryNV(static_cast<GLsizei>(bytes), 0, 0, 0.5f);
  if (!memory)
    return;
  if (bytes > 0)
    std::memcpy(memory, m_Block.data(), bytes);
  m_DriverCopy = static_cast<TVertexData *>(memory);
}

void TVertexList::EnterVertexRange() {
  if (!Locked())
    return;
  // The range covers exactly the block's bytes, which the copy mirrors because AddVertex refuses
  // to add while locked.
  GL.glVertexArrayRangeNV(static_cast<GLsizei>(m_Block.size() * sizeof(TVertexData)), m_DriverCopy);
  GL.glEnableClientState(GL_VERTEX_ARRAY_RANGE_NV);
}

void TVertexList::LeaveVertexRange() {
  if (!Locked())
    return;
  GL.glDisableClientState(GL_VERTEX_ARRAY_RANGE_NV);
  GL.glFlushVertexArrayRangeNV();
}

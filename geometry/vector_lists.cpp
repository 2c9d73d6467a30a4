/*
 * Keeps fixed-size items in one block from realloc: the base list tracks count, capacity and
 * growth, and the typed list reads the block through a float pointer renewed on each resize.
 */
#include "geometry/vector_lists.h"

#include "platform/exception.h"

#include <cstring>
#include <new>

TBaseList::TBaseList(int32_t itemSize, int32_t growthDelta) : m_GrowthDelta(growthDelta), m_ItemSize(itemSize) {}

TBaseList::~TBaseList() { Clear(); }

void TBaseList::Assign(const TPersistent *source) {
  if (!source) {
    Clear();
    return;
  }
  // Only the size is taken here; SetCapacity has just made m_Capacity the source's count, so the
  // count matches it too.
  if (auto list = dynamic_cast<const TBaseList *>(source)) {
    SetCapacity(list->Count());
    m_GrowthDelta = list->m_GrowthDelta;
    m_Count = m_Capacity;
    return;
  }
  TPersistent::Assign(source);
}

void TBaseList::SetCapacity(int32_t n) {
  if (n == m_Capacity)
    return;
  if (n == 0) {
    m_Storage.reset();
  } else {
    const size_t oldBytes = static_cast<size_t>(m_Capacity) * m_ItemSize;
    const size_t newBytes = static_cast<size_t>(n) * m_ItemSize;
    // realloc keeps the common prefix and may move the block; on failure the old block stays
    // owned, and on success it is released before the reset so it is not freed twice.
    auto grown = static_cast<std::byte *>(std::realloc(m_Storage.get(), newBytes));
    if (!grown)
      throw std::bad_alloc();
    (void)m_Storage.release();
    m_Storage.reset(grown);
    // Assignment can count items that nothing has written yet; they must not read as
    // leftovers of the allocator.
    if (newBytes > oldBytes)
      std::memset(grown + oldBytes, 0, newBytes - oldBytes);
  }
  m_Capacity = n;
  // Items beyond the storage would be read and written out of bounds.
  if (m_Count > n)
    m_Count = n;
}

void TBaseList::SetCount(int32_t n) {
  if (n < 0)
    throw AssertionFailure("Assertion failure", "VectorLists", __LINE__);
  if (m_Capacity < n)
    SetCapacity(n);
  // Storage can hold stale bytes after the count shrank: count 5, then 2, then 5 would otherwise
  // bring items 2 to 4 back.
  if (m_Count < n)
    std::memset(m_Storage.get() + static_cast<size_t>(m_Count) * m_ItemSize, 0,
                static_cast<size_t>(n - m_Count) * m_ItemSize);
  m_Count = n;
}

void TBaseList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TBaseList::ExchangeItems(int32_t i, int32_t j) {
  assert(i >= 0 && i < m_Count && j >= 0 && j < m_Count);
  if (!m_ExchangeBuffer)
    m_ExchangeBuffer = std::make_unique<std::byte[]>(m_ItemSize);
  std::byte *a = m_Storage.get() + static_cast<size_t>(i) * m_ItemSize;
  std::byte *b = m_Storage.get() + static_cast<size_t>(j) * m_ItemSize;
  std::memcpy(m_ExchangeBuffer.get(), a, m_ItemSize);
  // memmove, because i may equal j, making a and b the same item.
  std::memmove(a, b, m_ItemSize);
  std::memcpy(b, m_ExchangeBuffer.get(), m_ItemSize);
}

int32_t TBaseList::AppendSlot() {
  // With TSingleList's delta of 16 the capacity steps 16, 32, 48, growing linearly rather than
  // doubling.
  if (m_Count == m_Capacity)
    SetCapacity(m_Capacity + m_GrowthDelta);
  return m_Count++;
}

void TSingleList::Assign(const TPersistent *source) {
  if (source == this)
    return;
  TBaseList::Assign(source);
  if (auto list = dynamic_cast<const TSingleList *>(source); list && list->Count() > 0)
    std::memcpy(m_List, list->m_List, static_cast<size_t>(list->Count()) * sizeof(float));
}

void TSingleList::SetCapacity(int32_t n) {
  TBaseList::SetCapacity(n);
  // Any capacity change may move the block, so the float pointer is renewed here, which Assign and
  // AppendSlot both reach.
  m_List = reinterpret_cast<float *>(Storage());
}

int32_t TSingleList::Add(float value) {
  const int32_t index = AppendSlot();
  m_List[index] = value;
  return index;
}

// Growable arrays of fixed-size items. TBaseList keeps the raw storage and its growth rules;
// TSingleList stores singles. The scene fills a TSingleList with the distances of the
// children it draws and sorts it with SortParallel, which moves the children along with
// their distances. A list is owned by whoever declares it and reports to no one.
#pragma once

#include "components/component.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

class TBaseList : public TPersistent {
public:
  ~TBaseList() override;

  // From nullptr: Clear. From another list: capacity and count become the source's count and
  // the growth delta is the source's; the items themselves are copied by the typed list.
  void Assign(const TPersistent *source) override;

  // Resizes the storage to n items, keeping the common prefix; 0 frees it. Items gained
  // this way read as zero bytes until written; a count above n drops to n.
  virtual void SetCapacity(int32_t n);

  int32_t Count() const { return m_Count; }
  // A negative n raises the failed assertion "Assertion failure" and changes nothing; a
  // larger n appends items whose bytes are all zero.
  void SetCount(int32_t n);
  int32_t Capacity() const { return m_Capacity; }
  int32_t GrowthDelta() const { return m_GrowthDelta; }
  int32_t ItemSize() const { return m_ItemSize; }

  void Clear();
  void ExchangeItems(int32_t i, int32_t j);

protected:
  TBaseList(int32_t itemSize, int32_t growthDelta);

  // Makes room for one more item, growing by GrowthDelta when full, and counts it; returns
  // its index.
  int32_t AppendSlot();
  std::byte *Storage() const { return m_Storage.get(); }

private:
  struct FreeDeleter {
    void operator()(std::byte *p) const { std::free(p); }
  };

  int32_t m_Count = 0;
  int32_t m_Capacity = 0;
  int32_t m_GrowthDelta;
  std::unique_ptr<std::byte[]> m_ExchangeBuffer; // one item, allocated on first exchange
  std::unique_ptr<std::byte, FreeDeleter> m_Storage;
  int32_t m_ItemSize;
};

class TSingleList : public TBaseList {
public:
  TSingleList() : TBaseList(sizeof(float), 16) {}

  // Copies the values too when the source is a TSingleList.
  void Assign(const TPersistent *source) override;
  void SetCapacity(int32_t n) override;

  int32_t Add(float value);
  float Items(int32_t index) const {
    assert(index >= 0 && index < Count());
    return m_List[index];
  }
  void SetItems(int32_t index, float value) {
    assert(index >= 0 && index < Count());
    m_List[index] = value;
  }
  // The items as an array of Count() singles; valid until the capacity changes.
  float *List() const { return m_List; }

private:
  float *m_List = nullptr;
};

// Sorts items lo..hi of values ascending with a quicksort and applies every exchange also to
// partners, a random-access container of the same length (the objects the values belong to).
// Equal values do not keep their relative order.
template <class TPartners> void SortParallel(int32_t lo, int32_t hi, TSingleList &values, TPartners &partners) {
  assert(lo >= 0 && hi < values.Count() && hi < static_cast<int32_t>(std::size(partners)));
  auto exchange = [&](int32_t i, int32_t j) {
    values.ExchangeItems(i, j);
    using std::swap;
    swap(partners[i], partners[j]);
  };
  const float *v = values.List();
  if (hi - lo <= 1) {
    if (hi - lo == 1 && v[hi] < v[lo])
      exchange(lo, hi);
    return;
  }
  int32_t i;
  do {
    i = lo;
    int32_t j = hi;
    const float pivot = v[(lo + hi) / 2];
    do {
      while (v[i] < pivot)
        ++i;
      while (v[j] > pivot)
        --j;
      if (i <= j) {
        exchange(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    if (lo < j)
      SortParallel(lo, j, values, partners);
    lo = i;
  } while (i < hi);
}

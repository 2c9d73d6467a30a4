// Counts every allocation through operator new in the program that links heap_counter.cpp, so
// that a benchmark can weigh what making an object costs the heap.
#pragma once

#include <cstddef>

struct THeapCount {
  std::size_t Bytes;
  std::size_t Allocations;
};

THeapCount HeapCount();

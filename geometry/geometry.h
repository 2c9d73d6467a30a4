// The engine's value-type arithmetic: vectors, 4×4 matrices, angles and the ray test, with the
// shared constants. Everything is a pure function on values or an in-place update of a value
// the caller owns; the only state is SimdAvailable, set once at program start.
#pragma once

#include "geometry/angles.h"
#include "geometry/matrix_math.h"
#include "geometry/ray_test.h"
#include "geometry/vector_math.h"
#include "geometry/vector_types.h"

// Whether the processor offers 3DNow! packed single-precision arithmetic (extended CPUID
// function 0x80000001, EDX bit 31). No current x86-64 processor does. The hot operations do
// not consult it: their packed form is SSE2, which every x86-64 processor has, and it gives
// the same results as the scalar form.
extern const bool SimdAvailable;

// The engine's value types. Plain arrays, so that a TMatrix4 or an array of vectors can be
// handed to OpenGL as it lies in memory. Vectors are rows multiplied on the left; a matrix is
// four TVector4 rows with the translation in row 3, which is exactly OpenGL's column-major
// layout for the same transform.
#pragma once

#include <array>

using TVector2 = std::array<float, 2>;   // s, t
using TVector3 = std::array<float, 3>;   // x, y, z
using TVector4 = std::array<float, 4>;   // x, y, z, w (also r, g, b, a)
using TVector3d = std::array<double, 3>; // vertices handed to the GLU tessellator
using TMatrix4 = std::array<TVector4, 4>;

static_assert(sizeof(TMatrix4) == 16 * sizeof(float), "matrices go to OpenGL unchanged");

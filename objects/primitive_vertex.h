// The vertices that the ready-made objects compute without OpenGL and then emit: a position
// with its texture point, its normal, or both.
#pragma once

#include "geometry/vector_types.h"

struct TTexturedVertex {
  TVector3 Position;
  TVector2 TexCoord;
};

struct TLitVertex {
  TVector3 Position;
  TVector3 Normal;
};

struct TSurfaceVertex {
  TVector3 Position;
  TVector3 Normal;
  TVector2 TexCoord;
};

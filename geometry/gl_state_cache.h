// Shadows of OpenGL state, so that a request equal to the current state costs no call.
//
// The shadows are process-wide and describe whichever rendering context is current; the
// scene's rendering pass resets them at its start (ResetPolygonModeCache, ResetMaterialCache),
// so they never carry another frame's or another context's state. Enabled capabilities are
// not kept here: the caller passes the TRenderStates it keeps. Every function that takes an
// OpenGL value needs a current context; SqrtAlphaTable and NextPowerOfTwo do not.
#pragma once

#include "geometry/render_state.h"
#include "geometry/vector_types.h"
#include "opengl/entry_points.h"

#include <array>
#include <cstdint>

// The OpenGL capability of a state (rsLighting: GL_LIGHTING).
GLenum RenderStateCapability(TRenderState state);

// Enables the capability unless the set says it is already enabled, and adds it to the set.
void EnableStateCached(TRenderStates &states, TRenderState state);
// Disables the capability if the set says it is enabled, and removes it from the set.
void DisableStateCached(TRenderStates &states, TRenderState state);

// face GL_FRONT, GL_BACK or GL_FRONT_AND_BACK; any other face does nothing.
void SetPolygonModeCached(GLenum face, GLenum mode);
// Forgets both polygon modes (no OpenGL call), so that the next request is sent.
void ResetPolygonModeCache();

// face GL_FRONT uses the front shadow, any other value the back one; the face goes to OpenGL
// as given. Emission, ambient and specular are compared on red, green, blue only; diffuse on
// all four, so its alpha alone resends it.
void SetMaterialColorsCached(GLenum face, const TVector4 &emission, const TVector4 &ambient, const TVector4 &diffuse,
                             const TVector4 &specular, std::int32_t shininess);
// Sends the shadowed diffuse colour with a new alpha when the alpha differs.
void SetMaterialDiffuseAlphaCached(GLenum face, float alpha);
// Sets OpenGL's default material on both faces and makes every colour shadow a value no real
// colour has, so that the next request of any colour is sent. The texture shadows are
// forgotten too (ForgetTextureCache).
void ResetMaterialCache();

// The 2D texture bound on texture unit 0 and that unit's environment mode, as the materials set
// them: sent only when they differ from what was last sent through here.
void BindTextureCached(GLuint texture);
void SetTextureEnvModeCached(GLint mode);
// Forgets both (no OpenGL call), so that the next request is sent: whoever binds or deletes a
// texture, or changes the environment, past the cache calls it.
void ForgetTextureCache();

// Loads the texture matrix (the modelview stack is selected again afterwards).
void LoadTextureMatrix(const TMatrix4 &matrix);
// Loads the identity into the texture matrix unless it is known to hold it already.
void ResetTextureMatrix();

// Entry i is the integer part of sqrt(i / 255) * 255: alpha from intensity.
const std::array<std::uint8_t, 256> &SqrtAlphaTable();

// The smallest power of two >= n; 1 for n <= 1. Wider than n, so that it exists for every n.
std::int64_t NextPowerOfTwo(std::int32_t n);

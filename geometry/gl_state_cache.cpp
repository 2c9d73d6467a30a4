/*
 * Keeps process-wide shadows of OpenGL polygon modes, material colours, shininess and whether the
 * texture matrix is the identity, and sends a state change only when the request differs from its
 * shadow. Enabled capabilities are the exception: their shadow is the caller's TRenderStates set,
 * which these functions read and update. The reset functions put the shadows into a known or
 * unknown state, so they must run before the first cached request of a pass. SqrtAlphaTable and
 * NextPowerOfTwo are plain arithmetic helpers that touch no OpenGL state.
 */
#include "geometry/gl_state_cache.h"

#include <cmath>
#include <cstring>
#include <type_traits>

using enum TRenderState;

namespace {

// Indexed by the numeric value of a TRenderState, so this order must follow the enumerators one
// for one; a state past the listed ones would map to a zero entry.
constexpr std::array<GLenum, EnumCount<TRenderState>()> kCapabilities = {
    GL_ALPHA_TEST,      GL_AUTO_NORMAL,  GL_BLEND,        GL_COLOR_MATERIAL, GL_CULL_FACE,
    GL_DEPTH_TEST,      GL_DITHER,       GL_FOG,          GL_LIGHTING,       GL_LINE_SMOOTH,
    GL_LINE_STIPPLE,    GL_LOGIC_OP,     GL_NORMALIZE,    GL_POINT_SMOOTH,   GL_POLYGON_SMOOTH,
    GL_POLYGON_STIPPLE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_1D,     GL_TEXTURE_2D};

struct TMaterialShadow {
  TVector4 Emission;
  TVector4 Ambient;
  TVector4 Diffuse;
  TVector4 Specular;
};
static_assert(std::is_trivially_copyable_v<TMaterialShadow>, "the reset fills the shadow bytewise");

// One copy for the process; see the header for why that is enough.
GLenum g_FrontPolygonMode = 0;
GLenum g_BackPolygonMode = 0;
TMaterialShadow g_FrontMaterial{};
TMaterialShadow g_BackMaterial{};
std::int32_t g_FrontShininess = 0;
std::int32_t g_BackShininess = 0;
// True at start because OpenGL's initial texture matrix is the identity, so the first
// ResetTextureMatrix sends nothing.
bool g_TextureMatrixIsIdentity = true;

// Comparison is on bytes, not float values: 0.0 and -0.0 count as different, and two identical NaN
// patterns count as equal.
bool SameRGB(const TVector4 &a, const TVector4 &b) { return std::memcmp(a.data(), b.data(), 3 * sizeof(float)) == 0; }
bool SameRGBA(const TVector4 &a, const TVector4 &b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }

// Records the colour only after sending it, so the shadow always holds what OpenGL last received
// through here.
void SendColorIfChanged(GLenum face, GLenum name, TVector4 &shadow, const TVector4 &color,
                        bool (*same)(const TVector4 &, const TVector4 &)) {
  if (same(shadow, color))
    return;
  GL.glMaterialfv(face, name, color.data());
  shadow = color;
}

constexpr TVector4 kDefaultAmbient{0.2f, 0.2f, 0.2f, 1};
constexpr TVector4 kDefaultDiffuse{0.8f, 0.8f, 0.8f, 1};
constexpr TVector4 kBlack{0, 0, 0, 1};

} // namespace

// No range check: the state must be one of the enumerators covered by kCapabilities.
GLenum RenderStateCapability(TRenderState state) { return kCapabilities[static_cast<std::size_t>(state)]; }

void EnableStateCached(TRenderStates &states, TRenderState state) {
  if (states.Contains(state))
    return;
  GL.glEnable(RenderStateCapability(state));
  states.Include(state);
}

void DisableStateCached(TRenderStates &states, TRenderState state) {
  if (!states.Contains(state))
    return;
  GL.glDisable(RenderStateCapability(state));
  states.Exclude(state);
}

void SetPolygonModeCached(GLenum face, GLenum mode) {
  switch (face) {
  case GL_FRONT:
    if (mode != g_FrontPolygonMode) {
      GL.glPolygonMode(GL_FRONT, mode);
      g_FrontPolygonMode = mode;
    }
    break;
  case GL_BACK:
    if (mode != g_BackPolygonMode) {
      GL.glPolygonMode(GL_BACK, mode);
      g_BackPolygonMode = mode;
    }
    break;
  case GL_FRONT_AND_BACK:
    // Sends once for both faces if either one differs, e.g. front GL_FILL, back GL_LINE, request
    // GL_FILL.
    if (mode != g_FrontPolygonMode || mode != g_BackPolygonMode) {
      GL.glPolygonMode(GL_FRONT_AND_BACK, mode);
      g_FrontPolygonMode = mode;
      g_BackPolygonMode = mode;
    }
    break;
  default: break;
  }
}

// Zero matches none of GL_POINT, GL_LINE or GL_FILL, so the next request for either face differs
// and is sent.
void ResetPolygonModeCache() {
  g_FrontPolygonMode = 0;
  g_BackPolygonMode = 0;
}

void SetMaterialColorsCached(GLenum face, const TVector4 &emission, const TVector4 &ambient, const TVector4 &diffuse,
                             const TVector4 &specular, std::int32_t shininess) {
  const bool front = face == GL_FRONT;
  TMaterialShadow &shadow = front ? g_FrontMaterial : g_BackMaterial;
  std::int32_t &shadowShininess = front ? g_FrontShininess : g_BackShininess;
  // After ResetMaterialCache the shadow is 0, matching the shininess that reset sent, so a request
  // of 0 sends nothing.
  if (shininess != shadowShininess) {
    GL.glMateriali(face, GL_SHININESS, shininess);
    shadowShininess = shininess;
  }
  SendColorIfChanged(face, GL_EMISSION, shadow.Emission, emission, SameRGB);
  SendColorIfChanged(face, GL_AMBIENT, shadow.Ambient, ambient, SameRGB);
  SendColorIfChanged(face, GL_DIFFUSE, shadow.Diffuse, diffuse, SameRGBA);
  SendColorIfChanged(face, GL_SPECULAR, shadow.Specular, specular, SameRGB);
}

void SetMaterialDiffuseAlphaCached(GLenum face, float alpha) {
  TMaterialShadow &shadow = face == GL_FRONT ? g_FrontMaterial : g_BackMaterial;
  // Exact float comparison; any other alpha, however close, is sent.
  if (alpha == shadow.Diffuse[3])
    return;
  // Only the alpha is replaced; the red, green and blue sent are whatever this face's diffuse
  // shadow last recorded.
  shadow.Diffuse[3] = alpha;
  GL.glMaterialfv(face, GL_DIFFUSE, shadow.Diffuse.data());
}

void ResetMaterialCache() {
  GL.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kDefaultAmbient.data());
  GL.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kDefaultDiffuse.data());
  GL.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kBlack.data());
  GL.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kBlack.data());
  GL.glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 0);
  // Every component becomes the single 0x7F7F7F7F (about 3.4e38), which no colour has.
  std::memset(&g_FrontMaterial, 0x7F, sizeof g_FrontMaterial);
  std::memset(&g_BackMaterial, 0x7F, sizeof g_BackMaterial);
  // Zero here agrees with the glMateriali call above, unlike the colours, which are made to
  // mismatch.
  g_FrontShininess = 0;
  g_BackShininess = 0;
}

void LoadTextureMatrix(const TMatrix4 &matrix) {
  // Cleared even when the loaded matrix is the identity, so the next ResetTextureMatrix always
  // sends.
  g_TextureMatrixIsIdentity = false;
  GL.glMatrixMode(GL_TEXTURE);
  GL.glLoadMatrixf(matrix[0].data());
  // Leaves GL_MODELVIEW selected whatever mode was current before the call.
  GL.glMatrixMode(GL_MODELVIEW);
}

void ResetTextureMatrix() {
  if (g_TextureMatrixIsIdentity)
    return;
  GL.glMatrixMode(GL_TEXTURE);
  GL.glLoadIdentity();
  GL.glMatrixMode(GL_MODELVIEW);
  g_TextureMatrixIsIdentity = true;
}

// The local static is built once, on first call; the language makes that initialisation
// thread-safe. Example: i = 64 gives sqrt(0.25098) · 255 = 127.75, stored as 127; i = 255 gives
// 255.
const std::array<std::uint8_t, 256> &SqrtAlphaTable() {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> entries{};
    for (int i = 0; i < 256; ++i)
      entries[i] = static_cast<std::uint8_t>(std::trunc(std::sqrt(static_cast<long double>(i) / 255.0L) * 255.0L));
    return entries;
  }();
  return table;
}

// Example: n = 5 doubles 1, 2, 4, 8 and returns 8; n = 8 returns 8. For n = INT32_MAX the result
// is 2^31, which only the 64-bit type can hold.
std::int64_t NextPowerOfTwo(std::int32_t n) {
  std::int64_t power = 1;
  while (power < n)
    power <<= 1;
  return power;
}

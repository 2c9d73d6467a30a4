// The settings a texture is made of, each with the OpenGL value it stands for.
//
// Plain enumerations and sets with their name tables (the description format and test messages
// read those); nothing here owns or reports anything. The GL... functions translate a setting
// into what OpenGL is sent; TGLTexture (materials/texture.h) is their one user apart from tests.
#pragma once

#include "components/enumeration.h"
#include "components/set.h"
#include "opengl/entry_points.h"

#include <cstdint>
#include <functional>
#include <string>

class TPersistent;

enum class TGLTextureMode : std::uint8_t { tmDecal, tmModulate, tmBlend, tmReplace };
constexpr auto EnumNames(TGLTextureMode) { return MakeEnumNames("tmDecal", "tmModulate", "tmBlend", "tmReplace"); }

enum class TGLTextureWrap : std::uint8_t { twBoth, twNone, twVertical, twHorizontal };
constexpr auto EnumNames(TGLTextureWrap) { return MakeEnumNames("twBoth", "twNone", "twVertical", "twHorizontal"); }

// The four mipmap filters come last: a filter at or after miNearestMipmapNearest builds mipmaps.
enum class TGLMinFilter : std::uint8_t {
  miNearest,
  miLinear,
  miNearestMipmapNearest,
  miLinearMipmapNearest,
  miNearestMipmapLinear,
  miLinearMipmapLinear
};
constexpr auto EnumNames(TGLMinFilter) {
  return MakeEnumNames("miNearest", "miLinear", "miNearestMipmapNearest", "miLinearMipmapNearest",
                       "miNearestMipmapLinear", "miLinearMipmapLinear");
}

enum class TGLMagFilter : std::uint8_t { maNearest, maLinear };
constexpr auto EnumNames(TGLMagFilter) { return MakeEnumNames("maNearest", "maLinear"); }

enum class TGLTextureFormat : std::uint8_t {
  tfDefault,
  tfRGB,
  tfRGBA,
  tfRGB16,
  tfRGBA16,
  tfAlpha,
  tfLuminance,
  tfLuminanceAlpha,
  tfIntensity
};
constexpr auto EnumNames(TGLTextureFormat) {
  return MakeEnumNames("tfDefault", "tfRGB", "tfRGBA", "tfRGB16", "tfRGBA16", "tfAlpha", "tfLuminance",
                       "tfLuminanceAlpha", "tfIntensity");
}

enum class TGLTextureCompression : std::uint8_t { tcDefault, tcNone, tcStandard, tcHighQuality, tcHighSpeed };
constexpr auto EnumNames(TGLTextureCompression) {
  return MakeEnumNames("tcDefault", "tcNone", "tcStandard", "tcHighQuality", "tcHighSpeed");
}

enum class TGLTextureFilteringQuality : std::uint8_t { tfIsotropic, tfAnisotropic };
constexpr auto EnumNames(TGLTextureFilteringQuality) { return MakeEnumNames("tfIsotropic", "tfAnisotropic"); }

// How the alpha channel is made when the image is uploaded.
enum class TGLTextureImageAlpha : std::uint8_t {
  tiaDefault,
  tiaAlphaFromIntensity,
  tiaSuperBlackTransparent,
  tiaLuminance,
  tiaLuminanceSqrt,
  tiaOpaque,
  tiaTopLeftPointColorTransparent
};
constexpr auto EnumNames(TGLTextureImageAlpha) {
  return MakeEnumNames("tiaDefault", "tiaAlphaFromIntensity", "tiaSuperBlackTransparent", "tiaLuminance",
                       "tiaLuminanceSqrt", "tiaOpaque", "tiaTopLeftPointColorTransparent");
}

// What a texture must send again before its next use.
enum class TTexturePending : std::uint8_t { tpImage, tpParams };
constexpr auto EnumNames(TTexturePending) { return MakeEnumNames("tpImage", "tpParams"); }
using TTexturePendings = TSet<TTexturePending>;

// Asked before an image loads a file; the handler may replace the name it is given.
using TTextureNeededEvent = std::function<void(TPersistent *sender, std::string &textureFileName)>;

// What tfDefault and tcDefault stand for. Neither is ever itself a "default" value.
inline constexpr TGLTextureFormat DefaultTextureFormat = TGLTextureFormat::tfRGBA;
inline constexpr TGLTextureCompression DefaultTextureCompression = TGLTextureCompression::tcNone;

GLenum GLTextureMode(TGLTextureMode mode);
// GL_TEXTURE_WRAP_S and GL_TEXTURE_WRAP_T values.
GLenum GLTextureWrapS(TGLTextureWrap wrap);
GLenum GLTextureWrapT(TGLTextureWrap wrap);
GLenum GLMinFilter(TGLMinFilter filter);
GLenum GLMagFilter(TGLMagFilter filter);
bool IsMipmapFilter(TGLMinFilter filter);
// tfDefault reads as DefaultTextureFormat.
GLenum GLUncompressedFormat(TGLTextureFormat format);
GLenum GLCompressedFormat(TGLTextureFormat format);
// The GL_TEXTURE_COMPRESSION_HINT_ARB value of a compression other than tcNone (and tcDefault
// resolved); a value outside the table fails with the assertion of unit GLTexture.
GLenum GLCompressionHint(TGLTextureCompression compression);
// GL_TEXTURE_MAX_ANISOTROPY_EXT: 1 or 2.
GLint GLMaxAnisotropy(TGLTextureFilteringQuality quality);

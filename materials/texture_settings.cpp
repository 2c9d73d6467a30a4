/*
 * Translates each texture setting into the OpenGL value it is sent as. Most functions are plain
 * switches over the enumeration. The two wrap functions split one wrap setting into its S and T
 * parts, and the two format functions first resolve tfDefault to DefaultTextureFormat.
 */
#include "materials/texture_settings.h"

#include "platform/exception.h"

GLenum GLTextureMode(TGLTextureMode mode) {
  using enum TGLTextureMode;
  switch (mode) {
  case tmDecal: return GL_DECAL;
  case tmModulate: return GL_MODULATE;
  case tmBlend: return GL_BLEND;
  case tmReplace: return GL_REPLACE;
  }
  // Reached only when mode holds a value outside the four enumerators, such as a byte cast into
  // the enum; such a value reads as GL_DECAL.
  return GL_DECAL;
}

GLenum GLTextureWrapS(TGLTextureWrap wrap) {
  // twBoth and twHorizontal repeat along S, while twNone and twVertical clamp. For example,
  // twVertical gives GL_CLAMP here and GL_REPEAT for T.
  return wrap == TGLTextureWrap::twBoth || wrap == TGLTextureWrap::twHorizontal ? GL_REPEAT : GL_CLAMP;
}

GLenum GLTextureWrapT(TGLTextureWrap wrap) {
  return wrap == TGLTextureWrap::twBoth || wrap == TGLTextureWrap::twVertical ? GL_REPEAT : GL_CLAMP;
}

GLenum GLMinFilter(TGLMinFilter filter) {
  using enum TGLMinFilter;
  switch (filter) {
  case miNearest: return GL_NEAREST;
  case miLinear: return GL_LINEAR;
  case miNearestMipmapNearest: return GL_NEAREST_MIPMAP_NEAREST;
  case miLinearMipmapNearest: return GL_LINEAR_MIPMAP_NEAREST;
  case miNearestMipmapLinear: return GL_NEAREST_MIPMAP_LINEAR;
  case miLinearMipmapLinear: return GL_LINEAR_MIPMAP_LINEAR;
  }
  // Only a value outside the six enumerators falls through to GL_NEAREST.
  return GL_NEAREST;
}

GLenum GLMagFilter(TGLMagFilter filter) { return filter == TGLMagFilter::maLinear ? GL_LINEAR : GL_NEAREST; }

// Depends on the enumerator order, so inserting a new filter after miNearestMipmapNearest would
// silently count it as a mipmap filter.
bool IsMipmapFilter(TGLMinFilter filter) { return filter >= TGLMinFilter::miNearestMipmapNearest; }

GLenum GLUncompressedFormat(TGLTextureFormat format) {
  using enum TGLTextureFormat;
  // tfDefault becomes tfRGBA, so both tfDefault and tfRGBA end at the default branch and give
  // GL_RGBA.
  switch (format == tfDefault ? DefaultTextureFormat : format) {
  case tfRGB: return GL_RGB;
  case tfRGB16: return GL_RGB5;
  case tfRGBA16: return GL_RGBA4;
  case tfAlpha: return GL_ALPHA;
  case tfLuminance: return GL_LUMINANCE;
  case tfLuminanceAlpha: return GL_LUMINANCE_ALPHA;
  case tfIntensity: return GL_INTENSITY;
  default: return GL_RGBA;
  }
}

GLenum GLCompressedFormat(TGLTextureFormat format) {
  using enum TGLTextureFormat;
  switch (format == tfDefault ? DefaultTextureFormat : format) {
  // tfRGB16 has no compressed form of its own and shares the RGB one. tfRGBA16, like tfRGBA and
  // tfDefault, falls to the default branch and compresses as RGBA.
  case tfRGB:
  case tfRGB16: return GL_COMPRESSED_RGB_ARB;
  case tfAlpha: return GL_COMPRESSED_ALPHA_ARB;
  case tfLuminance: return GL_COMPRESSED_LUMINANCE_ARB;
  case tfLuminanceAlpha: return GL_COMPRESSED_LUMINANCE_ALPHA_ARB;
  case tfIntensity: return GL_COMPRESSED_INTENSITY_ARB;
  default: return GL_COMPRESSED_RGBA_ARB;
  }
}

GLenum GLCompressionHint(TGLTextureCompression compression) {
  using enum TGLTextureCompression;
  switch (compression) {
  case tcStandard: return GL_DONT_CARE;
  case tcHighQuality: return GL_NICEST;
  case tcHighSpeed: return GL_FASTEST;
  // tcDefault and tcNone both land here, so callers must resolve tcDefault and leave tcNone out
  // before asking.
  default: throw AssertionFailure("Assertion failure", "GLTexture", 2134);
  }
}

GLint GLMaxAnisotropy(TGLTextureFilteringQuality quality) {
  return quality == TGLTextureFilteringQuality::tfAnisotropic ? 2 : 1;
}

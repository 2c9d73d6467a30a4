// The rules that hold before any platform call: descriptors and the nesting checks that need no
// context. The rules that need real contexts are in offscreen_context_test.cpp.
#include "opengl/rendering_context.h"

#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

namespace {

using enum TContextCreateOption;

// Window DCs ask to draw to a window, and memory and both metafile DC types ask to draw to a
// bitmap; each option adds its own flag on top of PFD_SUPPORT_OPENGL.
TEST(RenderingContextDescriptor, FlagsFollowObjectTypeAndOptions) {
  struct Case {
    int objectType;
    TContextCreateOptions options;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {OBJ_DC, {}, PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW},
      {OBJ_MEMDC, {}, PFD_SUPPORT_OPENGL | PFD_DRAW_TO_BITMAP},
      {OBJ_METADC, {}, PFD_SUPPORT_OPENGL | PFD_DRAW_TO_BITMAP},
      {OBJ_ENHMETADC, {}, PFD_SUPPORT_OPENGL | PFD_DRAW_TO_BITMAP},
      {OBJ_DC, {ccDoubleBuffer}, PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER},
      {OBJ_DC, {ccGDI, ccStereo}, PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_GDI | PFD_STEREO},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.objectType << " options " << c.options);
    EXPECT_EQ(RenderingContextDescriptor(c.objectType, c.options, 32, 0, 0, 0, 0).dwFlags, c.flags);
  }
}

// Depth is not a parameter, so 32 depth bits are expected whatever else is passed; the remaining
// arguments are colour 24, stencil 8, accum 64, aux 2 and layer 0.
TEST(RenderingContextDescriptor, AlwaysAsksForDepth32AndRGBAWithoutAlphaOrChannelAccum) {
  const TPixelFormatDescriptor d = RenderingContextDescriptor(OBJ_DC, {ccDoubleBuffer}, 24, 8, 64, 2, 0);
  // 40 is the byte size of the descriptor structure.
  EXPECT_EQ(d.nSize, 40);
  EXPECT_EQ(d.nVersion, 1);
  EXPECT_EQ(d.iPixelType, PFD_TYPE_RGBA);
  EXPECT_EQ(d.cColorBits, 24);
  EXPECT_EQ(d.cDepthBits, 32);
  EXPECT_EQ(d.cStencilBits, 8);
  EXPECT_EQ(d.cAccumBits, 64);
  EXPECT_EQ(d.cAuxBuffers, 2);
  EXPECT_EQ(d.cAlphaBits + d.cAccumRedBits + d.cAccumGreenBits + d.cAccumBlueBits + d.cAccumAlphaBits, 0);
  EXPECT_EQ(d.iLayerType, PFD_MAIN_PLANE);
  // A positive layer selects the overlay plane and a negative one the byte 0xFF, while zero keeps
  // the main plane.
  EXPECT_EQ(RenderingContextDescriptor(OBJ_DC, {}, 32, 0, 0, 0, 3).iLayerType, PFD_OVERLAY_PLANE);
  EXPECT_EQ(RenderingContextDescriptor(OBJ_DC, {}, 32, 0, 0, 0, -2).iLayerType, 0xFF);
}

// A normal return is a failure, and a message that differs at all fails the comparison; exceptions
// of other types escape and fail the calling test.
void ExpectAssertion(void (*action)(), const std::string &message) {
  try {
    action();
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed &e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// Each call has exactly one zero handle, so each check is seen alone; the empty recording shows it
// fires before any GL call.
TEST(ActivateRenderingContext, RefusesZeroHandlesBeforeAnyPlatformCall) {
  RecordingGL rec;
  ExpectAssertion([] { ActivateRenderingContext(HDC{}, HGLRC{1}); },
                  "ActivateRenderingContext: DC must not be 0 (OpenGL12, line 4963)");
  ExpectAssertion([] { ActivateRenderingContext(HDC{1}, HGLRC{}); },
                  "ActivateRenderingContext: RC must not be 0 (OpenGL12, line 4964)");
  EXPECT_EQ(ActivationCount(), 0);
  EXPECT_TRUE(rec.Calls().empty());
}

// With no open activation the count is already zero, so the assertion must fire without touching
// GL.
TEST(DeactivateRenderingContext, WithNothingOpenIsAnAssertionAndCountStaysZero) {
  RecordingGL rec;
  ExpectAssertion([] { DeactivateRenderingContext(); },
                  "DeactivateRenderingContext: unbalanced activations (OpenGL12, line 4995)");
  EXPECT_EQ(ActivationCount(), 0);
  EXPECT_TRUE(rec.Calls().empty());
}

// The handle 12345 names no device context, so the system error code and its text reach the
// exception message.
TEST(MakeRenderingContext, InvalidDeviceContextRaisesTheSystemError) {
  try {
    MakeRenderingContext(HDC{12345}, {}, 32, 0, 0, 0, 0);
    ADD_FAILURE() << "no error";
  } catch (const EOSError &e) {
    EXPECT_EQ(e.Message(), "System Error.  Code: 9.\nThe device context handle is invalid.");
  }
}

} // namespace

// The root a title's object tree may use: besides owning the title's objects it says how the
// title is looked at, what no other object holds: the camera, the background and the design
// size with its framing policy.
//
//   object Title: TTitleRoot
//     Camera = Camera1
//     BackgroundColor = clBlack
//     DesignWidth = 1920
//     DesignHeight = 1080
//     Framing = tfFit
//     object Stage: TGLStage …
//
// A title is designed for one size; played at any other it shows the same picture at another
// resolution. Where the aspect ratio differs too, tfFit shows the whole design frame and more
// around it, tfFill covers the output with the design frame and loses its edges. tfFollow keeps
// the engine's own framing, in which the view widens with the pixel size (a program's own title).
#pragma once

#include "components/component.h"
#include "components/enumeration.h"
#include "components/system_colors.h"

#include <cstdint>

class TGLCamera;

enum class TTitleFraming : std::uint8_t { tfFit, tfFill, tfFollow };
constexpr auto EnumNames(TTitleFraming) { return MakeEnumNames("tfFit", "tfFill", "tfFollow"); }

class TTitleRoot : public TComponent {
public:
  static constexpr int DefaultDesignWidth = 1920;
  static constexpr int DefaultDesignHeight = 1080;
  static constexpr int MaxDesignSide = 16384;

  using TComponent::TComponent;
  ~TTitleRoot() override;

  TGLCamera *Camera() const { return m_Camera; }
  void SetCamera(TGLCamera *camera);
  TColor BackgroundColor() const { return m_BackgroundColor; }
  void SetBackgroundColor(TColor color) { m_BackgroundColor = color; }
  int DesignWidth() const { return m_DesignWidth; }
  void SetDesignWidth(int width) { m_DesignWidth = width; }
  int DesignHeight() const { return m_DesignHeight; }
  void SetDesignHeight(int height) { m_DesignHeight = height; }
  TTitleFraming Framing() const { return m_Framing; }
  void SetFraming(TTitleFraming framing) { m_Framing = framing; }

  void PublishProperties(TPropertyPublisher &publisher) override;
  void Notification(TComponent *component, TOperation operation) override;

private:
  TGLCamera *m_Camera = nullptr;
  TColor m_BackgroundColor = clBlack;
  int m_DesignWidth = DefaultDesignWidth;
  int m_DesignHeight = DefaultDesignHeight;
  TTitleFraming m_Framing = TTitleFraming::tfFit;
};

// The engine's classes and TTitleRoot, for reading titles.
void RegisterTitleClasses();

// An observable RGBA colour: the colour of material faces, lights, fog and scene objects.
//
// A TGLColor is a value object owned by face properties, a light, a fog environment or a scene
// object, and lives as long as its owner. A component setter that changes the colour reports
// up the ReportChange chain; when the owner is a scene object the colour first marks that
// object's structure changed, since a display list built with the colour inside is stale.
// InitializeColor gives a colour its default without reporting.
//
// In a description the colour travels as one binary property "Color" (16 bytes: red, green,
// blue, alpha as little-endian singles), written only when it differs from the initial colour;
// Red, Green, Blue and Alpha are published but never stored on their own.
#pragma once

#include "components/system_colors.h"
#include "geometry/update_able.h"
#include "geometry/vector_types.h"

inline constexpr TVector4 ColorBlack{0, 0, 0, 1};
inline constexpr TVector4 ColorGray20{0.2f, 0.2f, 0.2f, 1};
inline constexpr TVector4 ColorGray80{0.8f, 0.8f, 0.8f, 1};
inline constexpr TVector4 ColorWhite{1, 1, 1, 1};

class TGLColor : public TGLUpdateAbleObject {
public:
  // ColorVector and InitialColor start as ColorBlack.
  explicit TGLColor(TPersistent *owner);

  void DefineProperties(TFiler &filer) override;
  // Copies another colour's ColorVector (not its InitialColor) and reports; any other source
  // raises EConvertError.
  void Assign(const TPersistent *source) override;
  void ReportChange(TPersistent *sender) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  // Four floats in a row, ready for the OpenGL calls that take a colour by address.
  const TVector4 &ColorVector() const { return m_ColorVector; }
  // Reports even when the value is the one already held.
  void SetColorVector(const TVector4 &color);
  const TVector4 &InitialColor() const { return m_InitialColor; }
  // Makes the value both the colour and its default, without a report.
  void InitializeColor(const TVector4 &color);
  // Bulk access for the colour's owner: writes through it do not report.
  TVector4 &DirectColorVector() { return m_ColorVector; }

  float Red() const { return m_ColorVector[0]; }
  float Green() const { return m_ColorVector[1]; }
  float Blue() const { return m_ColorVector[2]; }
  float Alpha() const { return m_ColorVector[3]; }
  // Each reports only when the value differs from the one held.
  void SetRed(float value) { SetComponent(0, value); }
  void SetGreen(float value) { SetComponent(1, value); }
  void SetBlue(float value) { SetComponent(2, value); }
  void SetAlpha(float value) { SetComponent(3, value); }

private:
  void SetComponent(int index, float value);

  TVector4 m_ColorVector;
  TVector4 m_InitialColor;
};

// The platform colour (a system colour resolved through the fixed scheme) as red, green, blue
// in 0..1 with the given alpha.
TVector4 SystemColorToVector(TColor color, float alpha);

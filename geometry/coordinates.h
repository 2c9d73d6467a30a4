// Observable coordinates: four singles X, Y, Z, W with a kind that fixes W.
//
// A TGLCoordinates is a value object owned by a scene object (Position, Direction, Up, Scale),
// a light or a navigator, and lives exactly as long as that owner. Every setter stores the new
// values and then reports: to the owner's CoordinatesChanged when the owner is a scene object,
// otherwise up the ordinary ReportChange chain. DirectValues() is the bulk access the engine
// uses to move values without one report per component.
//
// In a description the values travel as one binary property "Coordinates" (16 bytes, X, Y, Z,
// W as little-endian singles), written only when they differ bit for bit from the defaults
// given at construction; X, Y and Z are published but never stored on their own.
#pragma once

#include "components/enumeration.h"
#include "geometry/update_able.h"
#include "geometry/vector_types.h"

#include <cstdint>

// ckPoint forces W to 1, ckVector forces W to 0, ckFree keeps W as given.
enum class TCoordinatesKind : std::uint8_t { ckPoint, ckVector, ckFree };
constexpr auto EnumNames(TCoordinatesKind) { return MakeEnumNames("ckPoint", "ckVector", "ckFree"); }

class TGLCoordinates : public TGLUpdateAbleObject {
public:
  // The defaults are stored as given, whatever the kind.
  TGLCoordinates(TPersistent *owner, const TVector4 &defaults, TCoordinatesKind kind);

  // Copies the four values of another TGLCoordinates (not its kind or defaults), without a
  // report. Any other source raises EConvertError.
  void Assign(const TPersistent *source) override;
  void DefineProperties(TFiler &filer) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  void ReportChange(TPersistent *sender) override;

  // Makes the vector both the values and the defaults, without a report.
  void ResetDefault(const TVector4 &defaults);

  float X() const { return m_Values[0]; }
  float Y() const { return m_Values[1]; }
  float Z() const { return m_Values[2]; }
  float W() const { return m_Values[3]; }
  void SetX(float value) { SetComponent(0, value); }
  void SetY(float value) { SetComponent(1, value); }
  void SetZ(float value) { SetComponent(2, value); }
  // index 0, 1 or 2.
  void SetComponent(int index, float value);

  // Vector forms; a failed assertion on point coordinates, which keep their values.
  void SetVectorXYZ(float x, float y, float z);
  void SetVectorXYZW(float x, float y, float z, float w);
  // Point form; a failed assertion on vector coordinates, which keep their values.
  void SetPointXYZ(float x, float y, float z);
  // Takes the vector and then forces W by kind.
  void SetFromVector4(const TVector4 &v);

  // Normalizes over all four components (meant for vectors), without a report.
  void NormalizeValues();
  float ValuesLength() const;
  bool SameAs(const TVector4 &v) const;

  TCoordinatesKind Kind() const { return m_Kind; }
  const TVector4 &Defaults() const { return m_Defaults; }
  const TVector4 &Values() const { return m_Values; }
  // Bulk access: writes through it do not report.
  TVector4 &DirectValues() { return m_Values; }

private:
  void ReplaceValues(const TVector4 &values);

  TCoordinatesKind m_Kind;
  TVector4 m_Values;
  TVector4 m_Defaults;
};

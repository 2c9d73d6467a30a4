/*
 * Holds four singles whose kind fixes W. Each reporting setter goes through ReplaceValues, which
 * stores the values and then calls ReportChange. ReportChange tells a scene-object owner through
 * CoordinatesChanged and otherwise passes up the ordinary chain. Assign, ResetDefault,
 * NormalizeValues and the filer reader write m_Values directly, so they send no report. m_Defaults
 * decides whether the binary property is written.
 */
#include "geometry/coordinates.h"

#include "components/binary_singles.h"
#include "components/filer.h"
#include "components/properties.h"
#include "geometry/vector_math.h"
#include "platform/exception.h"

#include <bit>
#include <cassert>
#include <string>

using enum TCoordinatesKind;

namespace {

constexpr const char *kUnit = "GLMisc";
constexpr std::size_t kBinarySize = 16;

} // namespace

TGLCoordinates::TGLCoordinates(TPersistent *owner, const TVector4 &defaults, TCoordinatesKind kind)
    : TGLUpdateAbleObject(owner), m_Kind(kind), m_Values(defaults), m_Defaults(defaults) {}

void TGLCoordinates::Assign(const TPersistent *source) {
  // Only the values are copied: this object's kind and defaults stay, and there is no report.
  if (const auto *other = dynamic_cast<const TGLCoordinates *>(source))
    m_Values = other->m_Values;
  else
    TGLUpdateAbleObject::Assign(source);
}

void TGLCoordinates::DefineProperties(TFiler &filer) {
  TGLUpdateAbleObject::DefineProperties(filer);
  // The final argument decides whether the value is written; the reader and writer both use X, Y,
  // Z, W order, four bytes each.
  filer.DefineBinaryProperty(
      "Coordinates",
      [this](std::span<const uint8_t> data) {
        // A value of any other length raises before anything is stored, so the old values stay
        // whole.
        if (data.size() != kBinarySize)
          throw EFilerError("A \"Coordinates\" value has " + std::to_string(kBinarySize) + " bytes, not " +
                            std::to_string(data.size()));
        // Read as stored: no report, and W is not forced by the kind.
        for (int i = 0; i < 4; ++i)
          m_Values[i] = ReadSingle(data.data() + 4 * i);
      },
      [this](std::vector<uint8_t> &data) {
        for (float value : m_Values)
          AppendSingle(data, value);
      },
      !SameBits4(m_Values, m_Defaults));
}

void TGLCoordinates::PublishProperties(TPropertyPublisher &publisher) {
  TGLUpdateAbleObject::PublishProperties(publisher);
  // The binary "Coordinates" value carries all four; storing X, Y, Z too would repeat them.
  publisher.Property("X", this, &TGLCoordinates::X, &TGLCoordinates::SetX).Stored(false);
  publisher.Property("Y", this, &TGLCoordinates::Y, &TGLCoordinates::SetY).Stored(false);
  publisher.Property("Z", this, &TGLCoordinates::Z, &TGLCoordinates::SetZ).Stored(false);
}

void TGLCoordinates::ReportChange(TPersistent *sender) {
  // A scene-object owner gets CoordinatesChanged instead of the ordinary chain; the two paths
  // never both run.
  if (TGLNodeOwner *node = NodeOwner())
    node->CoordinatesChanged(*this);
  else
    TGLUpdateAbleObject::ReportChange(sender);
}

void TGLCoordinates::ResetDefault(const TVector4 &defaults) {
  m_Values = defaults;
  m_Defaults = defaults;
}

void TGLCoordinates::SetComponent(int index, float value) {
  // W (index 3) cannot be set here, so a single-component write never breaks the kind's W rule.
  assert(index >= 0 && index < 3);
  m_Values[index] = value;
  ReportChange(this);
}

void TGLCoordinates::SetVectorXYZ(float x, float y, float z) {
  // The check throws before ReplaceValues, so the values stay as they were and there is no report;
  // ckFree accepts both forms.
  if (m_Kind == ckPoint)
    throw AssertionFailure("Assertion failure", kUnit, __LINE__);
  ReplaceValues({x, y, z, 0});
}

void TGLCoordinates::SetVectorXYZW(float x, float y, float z, float w) {
  if (m_Kind == ckPoint)
    throw AssertionFailure("Assertion failure", kUnit, __LINE__);
  ReplaceValues({x, y, z, w});
}

void TGLCoordinates::SetPointXYZ(float x, float y, float z) {
  if (m_Kind == ckVector)
    throw AssertionFailure("Assertion failure", kUnit, __LINE__);
  ReplaceValues({x, y, z, 1});
}

void TGLCoordinates::SetFromVector4(const TVector4 &v) {
  TVector4 values = v;
  // On ckPoint, (1, 2, 3, 5) becomes (1, 2, 3, 1); ckFree keeps 5.
  if (m_Kind == ckPoint)
    values[3] = 1;
  else if (m_Kind == ckVector)
    values[3] = 0;
  ReplaceValues(values);
}

void TGLCoordinates::NormalizeValues() { Normalize4(m_Values); }

float TGLCoordinates::ValuesLength() const { return Length4(m_Values); }

bool TGLCoordinates::SameAs(const TVector4 &v) const { return SameBits4(m_Values, v); }

void TGLCoordinates::ReplaceValues(const TVector4 &values) {
  // The values are stored before the report, so a receiver reading them sees the new ones.
  m_Values = values;
  ReportChange(this);
}

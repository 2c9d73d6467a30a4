// The solids built from GLU cylinders and disks around the node's y axis, spanning
// y = -Height/2 .. Height/2: TCone, TCylinder and TAnnulus, on their common base
// TCylinderBase. Each part is drawn only when its member is in Parts; all are compiled into
// the node's display list.
#pragma once

#include "components/properties.h"
#include "components/set.h"
#include "objects/quadric_object.h"
#include "objects/shape_value.h"

#include <cstdint>

class TCylinderBase : public TQuadricObject {
public:
  using TQuadricObject::TQuadricObject;

  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  float BottomRadius() const { return m_BottomRadius; }
  void SetBottomRadius(float value);
  std::int32_t Slices() const { return m_Slices; }
  void SetSlices(std::int32_t value);
  std::int32_t Stacks() const { return m_Stacks; }
  void SetStacks(std::int32_t value);
  // Values <= 0 are ignored.
  std::int32_t Loops() const { return m_Loops; }
  void SetLoops(std::int32_t value);
  float Height() const { return m_Height; }
  void SetHeight(float value);

protected:
  // For a class whose constructor gives BottomRadius another value: the one not written.
  void InitializeBottomRadius(float value);
  // Push; turn GLU's z axis to the node's y axis; centre the solid on the origin.
  void EnterSolidFrame() const;

private:
  float m_BottomRadius = 0.5f;
  float m_DefaultBottomRadius = 0.5f;
  std::int32_t m_Slices = 16;
  std::int32_t m_Stacks = 8;
  std::int32_t m_Loops = 1;
  float m_Height = 1;
};

// The Parts property of a solid of the family, over its own enumeration of parts: the set of
// parts drawn, copied by Assign and published (after the solid's own properties) with its
// default.
template <NamedEnum TPart, std::uint32_t DefaultBits> class TCylinderPartSet : public TCylinderBase {
public:
  using TParts = TSet<TPart>;
  using TCylinderBase::TCylinderBase;

  void Assign(const TPersistent *source) override {
    if (const auto *other = dynamic_cast<const TCylinderPartSet *>(source); other && other != this)
      m_Parts = other->m_Parts;
    TCylinderBase::Assign(source);
  }

  TParts Parts() const { return m_Parts; }
  void SetParts(TParts value) { SetShapeValue(*this, m_Parts, value); }

protected:
  void PublishParts(TPropertyPublisher &publisher) {
    publisher.Property("Parts", this, &TCylinderPartSet::Parts, &TCylinderPartSet::SetParts)
        .Default(TParts::FromBits(DefaultBits));
  }

private:
  TParts m_Parts = TParts::FromBits(DefaultBits);
};

enum class TConePart : std::uint8_t { coSides, coBottom };
constexpr auto EnumNames(TConePart) { return MakeEnumNames("coSides", "coBottom"); }
using TConeParts = TSet<TConePart>;

class TCone : public TCylinderPartSet<TConePart, TConeParts{TConePart::coSides, TConePart::coBottom}.Bits()> {
public:
  using TCylinderPartSet::TCylinderPartSet;

  void PublishProperties(TPropertyPublisher &publisher) override;
  TVector4 HalfExtents() override;
  void EmitGeometry(TRenderContextInfo &rci) override;
};

enum class TCylinderPart : std::uint8_t { cySides, cyBottom, cyTop };
constexpr auto EnumNames(TCylinderPart) { return MakeEnumNames("cySides", "cyBottom", "cyTop"); }
using TCylinderParts = TSet<TCylinderPart>;

class TCylinder : public TCylinderPartSet<TCylinderPart, TCylinderParts::All().Bits()> {
public:
  using TCylinderPartSet::TCylinderPartSet;

  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  TVector4 HalfExtents() override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  float TopRadius() const { return m_TopRadius; }
  void SetTopRadius(float value);

private:
  float m_TopRadius = 0.5f;
};

enum class TAnnulusPart : std::uint8_t { anInnerSides, anOuterSides, anBottom, anTop };
constexpr auto EnumNames(TAnnulusPart) { return MakeEnumNames("anInnerSides", "anOuterSides", "anBottom", "anTop"); }
using TAnnulusParts = TSet<TAnnulusPart>;

// A tube with a wall between inner and outer radii, closed by rings at both ends.
class TAnnulus : public TCylinderPartSet<TAnnulusPart, TAnnulusParts::All().Bits()> {
public:
  using TCylinderPartSet::TCylinderPartSet;

  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  TVector4 HalfExtents() override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  float BottomInnerRadius() const { return m_BottomInnerRadius; }
  void SetBottomInnerRadius(float value);
  float TopInnerRadius() const { return m_TopInnerRadius; }
  void SetTopInnerRadius(float value);
  float TopRadius() const { return m_TopRadius; }
  void SetTopRadius(float value);

private:
  float m_BottomInnerRadius = 0.3f;
  float m_TopInnerRadius = 0.3f;
  float m_TopRadius = 0.5f;
};

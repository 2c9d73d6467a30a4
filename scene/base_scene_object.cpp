/*
 * Keeps a scene-graph node's placement (position, direction, up, scale), its children, and its
 * optional behaviours, effects and rotation angles. A placement change sets chTransform once and
 * signals the scene, unless the node is loading or inside an update. ValidateTransforms then
 * rebuilds the local matrices down the tree and clears the flag. ObjectToWorld and WorldToObject
 * are computed lazily from their dirty flags, chaining through the parents. Assign copies
 * placement and then recreates the source's subtree through the class registry. Hit queries treat
 * the node as a box whose sides are its scale, centred on its origin.
 */
#include "scene/base_scene_object.h"

#include "components/classregistry.h"
#include "components/filer.h"
#include "components/properties.h"
#include "components/scoped_flag.h"
#include "components/store_and_report.h"
#include "components/update_scope.h"
#include "geometry/angles.h"
#include "geometry/matrix_math.h"
#include "geometry/vector_math.h"
#include "platform/exception.h"
#include "scene/behaviours.h"
#include "scene/custom_scene_object.h"
#include "scene/stage.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>

namespace {

// Unit name passed with every assertion failure raised here.
constexpr const char *Unit = "GLStage";

// Zero pitch, turn and roll; what RotationAngles reports while no angle set exists.
constexpr TVector4 kNoRotation{0, 0, 0, 1};

} // namespace

// Both changes start pending so that the first validation builds the matrix. Position is a point
// (w 1), direction +Z, up +Y, and scale is 1 on each axis.
TGLBaseSceneObject::TGLBaseSceneObject(TComponent *owner)
    : TGLUpdateAbleComponent(owner), m_Changes(TChanges{TChange::chTransform, TChange::chStructure}),
      m_Position(this, {0, 0, 0, 1}, TCoordinatesKind::ckPoint), m_LocalMatrix(Identity4),
      m_Direction(this, {0, 0, 1, 0}, TCoordinatesKind::ckVector), m_Up(this, {0, 1, 0, 0}, TCoordinatesKind::ckVector),
      m_Scale(this, {1, 1, 1, 0}, TCoordinatesKind::ckVector), m_ObjectToWorld(Identity4) {}

TGLBaseSceneObject::~TGLBaseSceneObject() {
  // Whoever held this node took it out of the tree first: the parent's list, or the owner.
  assert(m_Parent == nullptr);
  FreeCameraDescendants();
  m_Effects.reset();
  m_Behaviours.reset();
  ReleaseHandlesOnDestruction();
  FreeAllChildren();
}

void TGLBaseSceneObject::ReleaseHandlesOnDestruction() {
  // The second argument is true when the scene cannot release handles now, the same value Assign
  // passes when there is no scene at all.
  if (m_Scene)
    ReleaseHandlesDeep(*this, !m_Scene->CanReleaseHandles());
}

// ---- description ------------------------------------------------------------------------

TComponent *TGLBaseSceneObject::GetParentComponent() const { return m_Parent; }

// The node leaves its current parent first. A stage places it under its cameras root or its
// objects root, and another node takes it directly. Any other parent raises an assertion failure
// after the detach, leaving the node without a parent.
void TGLBaseSceneObject::SetParentComponent(TComponent *parent) {
  if (m_Parent)
    m_Parent->DetachChild(this, false);
  if (auto *scene = dynamic_cast<TGLStage *>(parent)) {
    if (IsCamera())
      scene->CamerasRoot().AttachChild(this);
    else
      scene->ObjectsRoot().AttachChild(this);
  } else if (auto *node = dynamic_cast<TGLBaseSceneObject *>(parent)) {
    node->AttachChild(this);
  } else {
    throw AssertionFailure("Assertion failure", Unit, 2535);
  }
}

// Visits direct children only; the second parameter is unused.
void TGLBaseSceneObject::GetChildren(const std::function<void(TComponent &)> &proc, TComponent &) {
  for (const auto &child : m_Children)
    proc(*child);
}

// Behaviours and effects are stored only when they exist and are non-empty. Reading goes through
// Behaviours() and Effects(), which create the collection on demand, while the writers dereference
// the members directly and so rely on that stored flag.
void TGLBaseSceneObject::DefineProperties(TFiler &filer) {
  TGLUpdateAbleComponent::DefineProperties(filer);
  filer.DefineProperty(
      "BehavioursData", [this](TValueReader &reader) { Behaviours().ReadCollection(reader); },
      [this](TValueWriter &writer) { m_Behaviours->WriteCollection(writer); },
      m_Behaviours && m_Behaviours->Count() > 0);
  filer.DefineProperty(
      "EffectsData", [this](TValueReader &reader) { Effects().ReadCollection(reader); },
      [this](TValueWriter &writer) { m_Effects->WriteCollection(writer); }, m_Effects && m_Effects->Count() > 0);
}

void TGLBaseSceneObject::Loaded() {
  TGLUpdateAbleComponent::Loaded();
  // Writes the loaded position back through its own setter, now that loading is over.
  m_Position.SetPointXYZ(m_Position.X(), m_Position.Y(), m_Position.Z());
  if (m_Behaviours)
    m_Behaviours->CollectionLoaded();
  if (m_Effects)
    m_Effects->CollectionLoaded();
}

void TGLBaseSceneObject::PublishProperties(TPropertyPublisher &publisher) {
  TGLUpdateAbleComponent::PublishProperties(publisher);
  publisher.Property("TagFloat", this, &TGLBaseSceneObject::TagFloat, &TGLBaseSceneObject::SetTagFloat).Default(0.0f);
}

void TGLBaseSceneObject::PublishPlacement(TPropertyPublisher &publisher) {
  using T = TGLBaseSceneObject;
  publisher.Property("ObjectsSorting", this, &T::ObjectsSorting, &T::SetObjectsSorting)
      .Default(TGLObjectsSorting::osInherited);
  publisher.Object("Direction", m_Direction);
  // The three angles are not stored; the orientation is saved through Direction and Up.
  publisher.Property("PitchAngle", this, &T::PitchAngle, &T::SetPitchAngle).Stored(false);
  publisher.Object("Position", m_Position);
  publisher.Property("RollAngle", this, &T::RollAngle, &T::SetRollAngle).Stored(false);
  publisher.Object("Scale", m_Scale);
  publisher.Property("ShowAxes", this, &T::ShowAxes, &T::SetShowAxes).Default(false);
  publisher.Property("TransformationMode", this, &T::TransformationMode, &T::SetTransformationMode)
      .Default(TTransformationMode::tmLocal);
  publisher.Property("TurnAngle", this, &T::TurnAngle, &T::SetTurnAngle).Stored(false);
  publisher.Object("Up", m_Up);
  publisher.Property("Visible", this, &T::Visible, &T::SetVisible).Default(true);
}

void TGLBaseSceneObject::Assign(const TPersistent *source) {
  // A source that is not a scene node falls back to the base class, and assigning a node to itself
  // does nothing.
  const auto *other = dynamic_cast<const TGLBaseSceneObject *>(source);
  if (!other) {
    TGLUpdateAbleComponent::Assign(source);
    return;
  }
  if (other == this)
    return;
  if (m_Scene) {
    // When the scene's context cannot be activated, no handles are released.
    if (std::optional<TContextActivation> activation = m_Scene->ActivateContext()) {
      ReleaseHandlesDeep(*this, false);
      activation->Close();
    }
  } else {
    ReleaseHandlesDeep(*this, true);
  }
  m_Position.Assign(&other->m_Position);
  m_Direction.Assign(&other->m_Direction);
  m_Up.Assign(&other->m_Up);
  m_Scale.Assign(&other->m_Scale);
  // Both changes are pending again so that the next validation rebuilds the copy.
  m_Changes = TChanges{TChange::chTransform, TChange::chStructure};
  m_Visible = other->m_Visible;
  m_LocalMatrix = other->m_LocalMatrix;
  m_ObjectToWorld = other->m_ObjectToWorld;
  m_WorldToObject = other->m_WorldToObject ? std::make_unique<TMatrix4>(*other->m_WorldToObject) : nullptr;
  m_ObjectToWorldDirty = other->m_ObjectToWorldDirty;
  m_WorldToObjectDirty = other->m_WorldToObjectDirty;
  // The matrix from the placement just copied: the source's own may be older than its
  // placement (it is rebuilt only when a frame validates it).
  RebuildLocalMatrix();
  m_ShowAxes = other->m_ShowAxes;
  m_ObjectsSorting = other->m_ObjectsSorting;
  // Angles are copied only when either side has them. A source without angles reads as all zeros,
  // which resets this node's angles.
  if (other->m_RotationAngles || m_RotationAngles)
    RotationAnglesValues() = other->RotationAngles().Values();
  m_TransformationMode = other->m_TransformationMode;
  FreeAllChildren();
  // The node's own children are freed before the source's subtree is copied, so the result matches
  // the source rather than merging with it.
  AssignSceneDeep(*this, other->m_Scene);
  TUpdateScope update(m_Scene);
  for (const auto &sourceChild : other->m_Children) {
    // Each copy is made by the registered class of the source child's class name, so it has the
    // same type, and it must be a scene node. It is handed to the component list, attached as a
    // child, and only then assigned, which recurses into its own children.
    const TRegisteredClass &registered = FindClass(sourceChild->ClassName());
    std::unique_ptr<TComponent> made = registered.CreateComponent(this);
    auto *copy = dynamic_cast<TGLBaseSceneObject *>(made.get());
    Assert(copy != nullptr, "Assertion failure", Unit, __LINE__);
    InsertComponent(std::move(made));
    AttachChild(copy);
    copy->Assign(sourceChild.get());
  }
  // The update is closed before behaviours and effects are copied.
  update.Close();
  OnProgress = other->OnProgress;
  if (other->m_Behaviours || m_Behaviours)
    Behaviours().Assign(other->m_Behaviours.get());
  if (other->m_Effects || m_Effects)
    Effects().Assign(other->m_Effects.get());
  SetTag(other->Tag());
  m_TagFloat = other->m_TagFloat;
}

// ---- change and update ------------------------------------------------------------------

bool TGLBaseSceneObject::IsLoading() const { return HasState(TComponentStateFlag::csLoading); }

// Counts BeginUpdate calls, and also treats reading a stream as an update.
bool TGLBaseSceneObject::IsUpdating() const { return m_UpdateCount != 0 || HasState(TComponentStateFlag::csReading); }

// Without a scene, or during an update, the notice is dropped. EndUpdate sends one when the count
// returns to zero.
void TGLBaseSceneObject::SignalChange(TPersistent *) {
  if (m_Scene && !IsUpdating())
    m_Scene->SignalChange(this);
}

void TGLBaseSceneObject::MarkTransformChanged() {
  // The world matrix is marked stale even while loading or with a change already pending. The
  // signal itself is sent only once until validation clears chTransform.
  m_ObjectToWorldDirty = true;
  if (m_Changes.Contains(TChange::chTransform) || IsLoading())
    return;
  m_Changes.Include(TChange::chTransform);
  SignalChange(this);
}

void TGLBaseSceneObject::MarkStructureChanged() {
  if (m_Changes.Contains(TChange::chStructure))
    return;
  m_Changes.Include(TChange::chStructure);
  SignalChange(this);
}

void TGLBaseSceneObject::BeginUpdate() { ++m_UpdateCount; }

void TGLBaseSceneObject::EndUpdate() {
  // More EndUpdate than BeginUpdate calls raises. The last one signals once, whether or not
  // anything changed meanwhile.
  if (m_UpdateCount < 1)
    throw AssertionFailure("Unbalanced Begin/EndUpdate", Unit, 2599);
  if (--m_UpdateCount == 0)
    SignalChange(this);
}

void TGLBaseSceneObject::Progress(double deltaTime, double newTime) {
  // Children run first, in reverse order, then the node's behaviours, its effects and finally
  // OnProgress.
  for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it)
    (*it)->Progress(deltaTime, newTime);
  if (m_Behaviours)
    m_Behaviours->DoProgress(deltaTime, newTime);
  if (m_Effects)
    m_Effects->DoProgress(deltaTime, newTime);
  if (OnProgress)
    OnProgress(this, deltaTime, newTime);
}

TGLBehaviours &TGLBaseSceneObject::Behaviours() {
  // Created on first use and owned by the node.
  if (!m_Behaviours)
    m_Behaviours = std::make_unique<TGLBehaviours>(this);
  return *m_Behaviours;
}

TGLObjectEffects &TGLBaseSceneObject::Effects() {
  if (!m_Effects)
    m_Effects = std::make_unique<TGLObjectEffects>(this);
  return *m_Effects;
}

void TGLBaseSceneObject::SetBehaviours(const TGLBehaviours &behaviours) { Behaviours().Assign(&behaviours); }

void TGLBaseSceneObject::SetEffects(const TGLObjectEffects &effects) { Effects().Assign(&effects); }

void TGLBaseSceneObject::SetVisible(bool visible) {
  StoreAndReport(m_Visible, visible, [this] { SignalChange(this); });
}

void TGLBaseSceneObject::SetShowAxes(bool show) {
  StoreAndReport(m_ShowAxes, show, [this] { SignalChange(this); });
}

void TGLBaseSceneObject::SetObjectsSorting(TGLObjectsSorting sorting) {
  StoreAndReport(m_ObjectsSorting, sorting, [this] { SignalChange(this); });
}

// ---- placement --------------------------------------------------------------------------

void TGLBaseSceneObject::SetPosition(const TGLCoordinates &value) {
  m_Position.SetPointXYZ(value.X(), value.Y(), value.Z());
}

void TGLBaseSceneObject::SetDirection(const TGLCoordinates &value) {
  // A zero direction is ignored and the previous one kept; SetUp does the same for up.
  if (value.X() == 0 && value.Y() == 0 && value.Z() == 0)
    return;
  m_Direction.SetVectorXYZ(value.X(), value.Y(), value.Z());
  MarkTransformChanged();
}

void TGLBaseSceneObject::SetUp(const TGLCoordinates &value) {
  if (value.X() == 0 && value.Y() == 0 && value.Z() == 0)
    return;
  // Up is always a vector: the given W is dropped. SetScale, by contrast, keeps W.
  m_Up.SetVectorXYZW(value.X(), value.Y(), value.Z(), 0);
  MarkTransformChanged();
}

void TGLBaseSceneObject::SetScale(const TGLCoordinates &value) {
  m_Scale.SetVectorXYZW(value.X(), value.Y(), value.Z(), value.W());
  MarkTransformChanged();
}

void TGLBaseSceneObject::CoordinatesChanged(TGLCoordinates &sender) {
  // The guard stops re-entry while the other axis is rewritten. Changing one axis keeps the pair
  // orthonormal. For example, direction (0,0,1) with up (0,0,1) gives a zero right vector, so
  // right becomes (1,2,4) and up becomes (2,-1,0)/√5. Any other sender, such as position or scale,
  // only marks the transform changed.
  if (m_CoordinatesGuard)
    return;
  TScopedFlag guard(m_CoordinatesGuard);
  if (&sender == &m_Direction) {
    TVector4 &d = m_Direction.DirectValues();
    if (Length4(d) == 0)
      d = {0, 0, 1, 0};
    Normalize4(d);
    TVector4 right = Cross4(d, m_Up.Values());
    if (Length4(right) == 0)
      right = {d[0] + 1, d[1] + 2, d[2] + 3, 0};
    TVector4 &u = m_Up.DirectValues();
    u = Cross4(right, d);
    Normalize4(u);
  } else if (&sender == &m_Up) {
    TVector4 &u = m_Up.DirectValues();
    if (Length4(u) == 0)
      u = {0, 1, 0, 0};
    Normalize4(u);
    TVector4 right = Cross4(m_Direction.Values(), u);
    if (Length4(right) == 0)
      right = {u[0] + 1, u[1] + 2, u[2] + 3, 0};
    TVector4 &d = m_Direction.DirectValues();
    d = Cross4(u, right);
    Normalize4(d);
  }
  MarkTransformChanged();
}

void TGLBaseSceneObject::ParentAxes(TVector4 &up, TVector4 &direction) const {
  // Outside tmLocal, and only when there is a parent, rotations turn about the parent's axes.
  const TGLBaseSceneObject &axes =
      (m_TransformationMode != TTransformationMode::tmLocal && m_Parent) ? *m_Parent : *this;
  up = axes.m_Up.Values();
  direction = axes.m_Direction.Values();
}

// Index 0 is pitch, 1 turn, 2 roll.
void TGLBaseSceneObject::SetPitchAngle(float value) { SetRotationAngle(0, value); }
void TGLBaseSceneObject::SetTurnAngle(float value) { SetRotationAngle(1, value); }
void TGLBaseSceneObject::SetRollAngle(float value) { SetRotationAngle(2, value); }

const TGLCoordinates &TGLBaseSceneObject::RotationAngles() const {
  // A shared all-zero set, so that reading the angles never allocates.
  static const TGLCoordinates noRotation(nullptr, kNoRotation, TCoordinatesKind::ckVector);
  return m_RotationAngles ? *m_RotationAngles : noRotation;
}

TVector4 &TGLBaseSceneObject::RotationAnglesValues() {
  if (!m_RotationAngles)
    m_RotationAngles = std::make_unique<TGLCoordinates>(this, kNoRotation, TCoordinatesKind::ckVector);
  return m_RotationAngles->DirectValues();
}

void TGLBaseSceneObject::SetRotationAngle(int index, float value) {
  // Rotates by old minus new degrees, so turning from 0 to 90 rotates by -90 degrees about up.
  // Pitch turns about direction × up and roll about direction. Up and direction turn together, and
  // so does the position in tmParentWithPos. While loading, only the stored angle changes, wrapped
  // by WrapDegrees.
  if (value == RotationAngles().Values()[index])
    return;
  TVector4 &angles = RotationAnglesValues();
  if (!IsLoading()) {
    TVector4 up, direction;
    ParentAxes(up, direction);
    const auto angle = static_cast<float>(DegreesToRadiansExt(static_cast<long double>(angles[index]) - value));
    TVector3 axis;
    const TVector3 u{up[0], up[1], up[2]};
    const TVector3 d{direction[0], direction[1], direction[2]};
    switch (index) {
    case 0: axis = Cross3(d, u); break;
    case 1: axis = u; break;
    default: axis = d; break;
    }
    const TMatrix4 rotation = MakeRotationMatrix(axis, angle);
    TVector4 &upValues = m_Up.DirectValues();
    upValues = Transform4(upValues, rotation);
    Normalize4(upValues);
    TVector4 &directionValues = m_Direction.DirectValues();
    directionValues = Transform4(directionValues, rotation);
    Normalize4(directionValues);
    if (m_TransformationMode == TTransformationMode::tmParentWithPos)
      m_Position.DirectValues() = Transform4(m_Position.Values(), rotation);
    MarkTransformChanged();
  }
  angles[index] = WrapDegrees(value);
}

void TGLBaseSceneObject::SetLocalMatrix(const TMatrix4 &m) {
  // Rows are read as right, up, direction and position. Scale X is the length of the first row's
  // xyz, and Y and Z are the lengths of up and direction. Direction and up keep the matrix's
  // lengths.
  m_LocalMatrix = m;
  m_Direction.DirectValues() = m[2];
  m_Up.DirectValues() = m[1];
  const TVector4 &row0 = m[0];
  m_Scale.SetVectorXYZW(Length3({row0[0], row0[1], row0[2]}), Length4(m_Up.Values()), Length4(m_Direction.Values()), 0);
  m_Position.DirectValues() = m[3];
  MarkTransformChanged();
}

// The inverse of RebuildLocalMatrix: row 0 is up × direction scaled by X with w forced to 0, rows
// 1 and 2 are up and direction scaled, and row 3 is the position. Both cached world matrices
// become stale.
void TGLBaseSceneObject::RebuildLocalMatrix() {
  const TVector4 &u = m_Up.Values();
  const TVector4 &d = m_Direction.Values();
  const TVector4 &s = m_Scale.Values();
  m_LocalMatrix[0] = ScaledCopy4(Cross4(u, d), s[0]);
  m_LocalMatrix[0][3] = 0;
  m_LocalMatrix[1] = {u[0] * s[1], u[1] * s[1], u[2] * s[1], 0};
  m_LocalMatrix[2] = {d[0] * s[2], d[1] * s[2], d[2] * s[2], 0};
  m_LocalMatrix[3] = m_Position.Values();
  m_ObjectToWorldDirty = true;
  m_WorldToObjectDirty = true;
}

void TGLBaseSceneObject::EnteringScene(TGLStage &) {}

void TGLBaseSceneObject::LeavingScene(TGLStage &) {}

bool TGLBaseSceneObject::IsCamera() const { return false; }

void TGLBaseSceneObject::ValidateTransforms() {
  // A root always rebuilds. A child rebuilds only when its own change is pending, and otherwise
  // inherits its parent's dirty flag, so that moving the parent recomputes the child's world
  // matrix. Each child is validated after its parent, and chTransform is cleared last.
  if (!m_Parent) {
    m_Changes.Include(TChange::chTransform);
    RebuildLocalMatrix();
  } else if (m_Changes.Contains(TChange::chTransform)) {
    RebuildLocalMatrix();
  } else {
    m_ObjectToWorldDirty = m_Parent->m_ObjectToWorldDirty;
  }
  for (const auto &child : m_Children)
    child->ValidateTransforms();
  m_Changes.Exclude(TChange::chTransform);
}

const TMatrix4 &TGLBaseSceneObject::ObjectToWorld() {
  // The local matrix is multiplied first and the parent's world matrix second, recursing up the
  // chain. Recomputing it makes the cached inverse stale.
  if (m_ObjectToWorldDirty) {
    // The objects root's own placement never moves the scene.
    if (!m_Parent || dynamic_cast<TGLStageRootObject *>(m_Parent))
      m_ObjectToWorld = m_LocalMatrix;
    else
      m_ObjectToWorld = MultiplyMatrices(m_LocalMatrix, m_Parent->ObjectToWorld());
    m_ObjectToWorldDirty = false;
    m_WorldToObjectDirty = true;
  }
  return m_ObjectToWorld;
}

const TMatrix4 &TGLBaseSceneObject::WorldToObject() {
  // Allocated on first use and inverted again whenever either flag is set. The ObjectToWorld call
  // inside clears its own flag.
  if (!m_WorldToObject)
    m_WorldToObject = std::make_unique<TMatrix4>(Identity4);
  if (m_WorldToObjectDirty || m_ObjectToWorldDirty) {
    *m_WorldToObject = ObjectToWorld();
    InvertMatrix4(*m_WorldToObject);
    m_WorldToObjectDirty = false;
  }
  return *m_WorldToObject;
}

// ---- queries ----------------------------------------------------------------------------

TVector4 TGLBaseSceneObject::ReferencePoint() { return WorldPosition(); }

// Half the scale on each axis, so a scale of 1 gives a unit box.
TVector4 TGLBaseSceneObject::HalfExtents() { return ScaledCopy4(m_Scale.Values(), 0.5f); }

bool TGLBaseSceneObject::ContainsPoint(const TVector4 &p) {
  // The world point is taken into object space and tested against the box, faces included.
  const TVector4 e = HalfExtents();
  const TVector4 q = Transform4(p, WorldToObject());
  return std::fabs(q[0]) <= e[0] && std::fabs(q[1]) <= e[1] && std::fabs(q[2]) <= e[2];
}

bool TGLBaseSceneObject::RayHit(const TVector4 &rayStart, const TVector4 &rayVector, TVector4 &hitPoint,
                                TVector4 &hitNormal) {
  // Slab test against the box of HalfExtents, in the node's own space.
  const TVector4 e = HalfExtents();
  // The start is taken as a point (w 1) and the ray as a vector (w 0). For example, with start
  // (-2,0,0), ray (1,0,0) and half extent 0.5: t1 = 1.5, t2 = 2.5, and the hit is (-0.5,0,0) with
  // normal (-1,0,0).
  const TMatrix4 &toObject = WorldToObject();
  const TVector4 start = Transform4({rayStart[0], rayStart[1], rayStart[2], 1}, toObject);
  const TVector4 ray = Transform4({rayVector[0], rayVector[1], rayVector[2], 0}, toObject);
  float nearest = -INFINITY;
  float farthest = INFINITY;
  int nearAxis = -1;
  float nearSign = 0;
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to an axis's slabs misses when its start lies outside them; otherwise that
    // axis sets no limit.
    if (ray[axis] == 0) {
      if (std::fabs(start[axis]) > e[axis])
        return false;
      continue;
    }
    float t1 = (-e[axis] - start[axis]) / ray[axis];
    float t2 = (e[axis] - start[axis]) / ray[axis];
    float sign = -1;
    // When the ray travels toward -axis it enters through the + face, so the normal's sign becomes
    // positive.
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > nearest) {
      nearest = t1;
      nearAxis = axis;
      nearSign = sign;
    }
    farthest = std::min(farthest, t2);
  }
  // Misses when the ray is zero on every axis, the slabs do not overlap, the box lies behind the
  // start, or the start is inside the box.
  if (nearAxis < 0 || nearest > farthest || farthest < 0 || nearest < 0)
    return false;
  TVector4 local = start;
  for (int axis = 0; axis < 3; ++axis)
    local[axis] += ray[axis] * nearest;
  local[3] = 1;
  TVector4 normal{0, 0, 0, 0};
  normal[nearAxis] = nearSign;
  // Point and normal go back to world space; the normal's w is 0, so only the rotation and scale
  // apply before it is normalized.
  hitPoint = Transform4(local, ObjectToWorld());
  hitNormal = Transform4(normal, ObjectToWorld());
  Normalize4(hitNormal);
  return true;
}

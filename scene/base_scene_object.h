// The scene node: everything that lives in a scene (text, cube, light, camera, the two roots
// of a scene) is a TGLBaseSceneObject or one of its descendants.
//
// A node is a component: its owner gives it a name scope and destroys it while it is detached.
// Once attached, the node's parent holds its lifetime (Children are unique_ptrs) and the owner
// only lends it out; detaching gives it back to the owner. Parent() and Scene() are plain
// pointers. The node owns its placement coordinates, its behaviour and effect collections and
// its children. What few nodes use (the behaviour and effect collections, the rotation angles,
// the cached inverse matrix) is made when first asked for, and the fields one frame reads and
// writes for every node sit together.
//
// A change climbs: a coordinate reports to CoordinatesChanged, which marks the transform
// changed; MarkTransformChanged and MarkStructureChanged signal the scene once per node and
// frame (they stop while the flag is already set), and the scene invalidates its viewers.
// Drawing (Render and the display list) is in object_rendering.cpp.
#pragma once

#include "components/enumeration.h"
#include "components/set.h"
#include "geometry/coordinates.h"
#include "geometry/render_context_info.h"
#include "geometry/update_able.h"
#include "geometry/vector_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGLStage;
class TGLBehaviours;
class TGLObjectEffects;

// dfImmediate: the geometry is emitted every frame instead of through a display list;
// dfResetCaches: the material-state caches are reset right after the node's geometry, wherever
// it is drawn (by its own Render or by a proxy).
enum class TDrawFlag : std::uint8_t { dfImmediate, dfResetCaches };
constexpr auto EnumNames(TDrawFlag) { return MakeEnumNames("dfImmediate", "dfResetCaches"); }
using TDrawFlags = TSet<TDrawFlag>;

// chTransform: the local matrix must be rebuilt; chStructure: the display list must be rebuilt.
enum class TChange : std::uint8_t { chTransform, chStructure };
constexpr auto EnumNames(TChange) { return MakeEnumNames("chTransform", "chStructure"); }
using TChanges = TSet<TChange>;

// Which axes the rotation angles turn about: the node's own, or its parent's (moving the
// position along with tmParentWithPos).
enum class TTransformationMode : std::uint8_t { tmLocal, tmParentNoPos, tmParentWithPos };
constexpr auto EnumNames(TTransformationMode) { return MakeEnumNames("tmLocal", "tmParentNoPos", "tmParentWithPos"); }

using TGLProgressEvent = std::function<void(TPersistent *sender, double deltaTime, double newTime)>;

class TGLBaseSceneObject : public TGLUpdateAbleComponent, public TGLNodeOwner {
public:
  explicit TGLBaseSceneObject(TComponent *owner);
  ~TGLBaseSceneObject() override;

  // Component operations.
  void Loaded() override;
  void DefineProperties(TFiler &filer) override;
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  bool HasParent() const override { return m_Parent != nullptr; }
  TComponent *GetParentComponent() const override;
  void SetParentComponent(TComponent *parent) override;
  void GetChildren(const std::function<void(TComponent &)> &proc, TComponent &root) override;

  // Virtual operations, in slot order.
  void Progress(double deltaTime, double newTime) override;
  void SignalChange(TPersistent *sender) override;
  virtual unsigned ListHandle(TRenderContextInfo &rci);
  virtual void ReleaseHandles(bool glContextLost);
  virtual TVector4 ReferencePoint();
  virtual TVector4 HalfExtents();
  virtual bool ContainsPoint(const TVector4 &p);
  // Hit of the ray with the node's box (HalfExtents) in world space; the normal is the hit
  // face's, in world space.
  virtual bool RayHit(const TVector4 &rayStart, const TVector4 &rayVector, TVector4 &hitPoint, TVector4 &hitNormal);
  virtual void BeginUpdate();
  virtual void EndUpdate();
  virtual void EmitGeometry(TRenderContextInfo &rci);
  virtual void EnterTransform(TRenderContextInfo &rci);
  virtual void LeaveTransform(TRenderContextInfo &rci);
  virtual void DrawContents(TRenderContextInfo &rci);
  virtual void DrawChildren(int first, int last, TRenderContextInfo &rci);
  void CoordinatesChanged(TGLCoordinates &sender) override;
  virtual void ValidateTransforms();
  // The scene's hooks for the nodes it keeps apart, so that the tree needs no casts to them:
  // a light takes one of its scene's light slots while it belongs to the scene and gives it
  // back when it leaves, and a camera hangs under the cameras root.
  virtual void EnteringScene(TGLStage &scene);
  virtual void LeavingScene(TGLStage &scene);
  virtual bool IsCamera() const;

  // Tree.
  int ChildCount() const { return static_cast<int>(m_Children.size()); }
  TGLBaseSceneObject *Child(int index) const { return m_Children.at(static_cast<std::size_t>(index)).get(); }
  int IndexInParent() const;
  TGLBaseSceneObject *Parent() const { return m_Parent; }
  TGLStage *Scene() const { return m_Scene; }
  // The child must be detached. A child owned by its component owner is lent to the tree.
  void AttachChild(TGLBaseSceneObject *child);
  void AttachChild(std::unique_ptr<TGLBaseSceneObject> child);
  void InsertChild(int index, TGLBaseSceneObject *child);
  void InsertChild(int index, std::unique_ptr<TGLBaseSceneObject> child);
  // The detached child goes back to its component owner; a child without one is handed to
  // the caller (nullptr otherwise).
  std::unique_ptr<TGLBaseSceneObject> DetachChild(TGLBaseSceneObject *child, bool keepChildren);
  template <class T> T *CreateChild() { return static_cast<T *>(AdoptNew(std::make_unique<T>(this), false)); }
  template <class T> T *CreateChildFirst() { return static_cast<T *>(AdoptNew(std::make_unique<T>(this), true)); }
  // Without a new parent the node leaves its scene and goes back to its component owner
  // (or, without one, to the caller).
  std::unique_ptr<TGLBaseSceneObject> Reparent(TGLBaseSceneObject *newParent);
  void MoveToIndex(int index);
  void FreeAllChildren();
  void FreeCameraDescendants();
  static void AssignSceneDeep(TGLBaseSceneObject &node, TGLStage *scene);

  // Placement.
  TGLCoordinates &Position() { return m_Position; }
  const TGLCoordinates &Position() const { return m_Position; }
  void SetPosition(const TGLCoordinates &value);
  TGLCoordinates &Direction() { return m_Direction; }
  const TGLCoordinates &Direction() const { return m_Direction; }
  void SetDirection(const TGLCoordinates &value);
  TGLCoordinates &Up() { return m_Up; }
  const TGLCoordinates &Up() const { return m_Up; }
  void SetUp(const TGLCoordinates &value);
  TGLCoordinates &Scale() { return m_Scale; }
  const TGLCoordinates &Scale() const { return m_Scale; }
  void SetScale(const TGLCoordinates &value);
  // (0, 0, 0, 1) until an angle is set.
  const TGLCoordinates &RotationAngles() const;
  float PitchAngle() const { return RotationAngles().X(); }
  float TurnAngle() const { return RotationAngles().Y(); }
  float RollAngle() const { return RotationAngles().Z(); }
  void SetPitchAngle(float value);
  void SetTurnAngle(float value);
  void SetRollAngle(float value);
  TTransformationMode TransformationMode() const { return m_TransformationMode; }
  void SetTransformationMode(TTransformationMode mode) { m_TransformationMode = mode; }

  const TMatrix4 &LocalMatrix() const { return m_LocalMatrix; }
  void SetLocalMatrix(const TMatrix4 &m);
  const TMatrix4 &ObjectToWorld();
  const TMatrix4 &WorldToObject();
  TVector4 WorldPosition() { return ObjectToWorld()[3]; }
  void ParentAxes(TVector4 &up, TVector4 &direction) const;

  // State.
  TDrawFlags DrawFlags() const { return m_DrawFlags; }
  unsigned ListId() const { return m_ListId; }
  TChanges Changes() const { return m_Changes; }
  bool Visible() const { return m_Visible; }
  void SetVisible(bool visible);
  // Whether the node's material draws blended (after the opaque ones, by distance); kept by
  // the classes that have a material, so that sorting needs no look at it.
  bool IsBlended() const { return m_Blended; }
  bool ShowAxes() const { return m_ShowAxes; }
  void SetShowAxes(bool show);
  TGLObjectsSorting ObjectsSorting() const { return m_ObjectsSorting; }
  void SetObjectsSorting(TGLObjectsSorting sorting);
  float TagFloat() const { return m_TagFloat; }
  void SetTagFloat(float value) { m_TagFloat = value; }
  std::int32_t UpdateCount() const { return m_UpdateCount; }
  bool IsUpdating() const;
  TGLBehaviours &Behaviours();
  TGLObjectEffects &Effects();
  void SetBehaviours(const TGLBehaviours &behaviours);
  void SetEffects(const TGLObjectEffects &effects);

  void MarkTransformChanged();
  void MarkStructureChanged() override;

  TGLProgressEvent OnProgress;

  // Drawing (object_rendering.cpp).
  void Render(TRenderContextInfo &rci);
  // Called by a node that drew this one's contents in place of its Render (a proxy drawing a
  // hidden master): the list is current, so the next change marks it and repaints again.
  void ContentsDrawn() { m_Changes.Exclude(TChange::chStructure); }
  static void ReleaseHandlesDeep(TGLBaseSceneObject &node, bool glContextLost);
  static void DrawAxisLines(unsigned short pattern, float length);

protected:
  void ReturnToOwner() override;
  // Releases the handles of this node and its subtree while it still belongs to its scene.
  // A class that overrides ReleaseHandles calls it from its own destructor: once the class's
  // part is gone, the base destructor can no longer reach its override.
  void ReleaseHandlesOnDestruction();
  // The node's own geometry: emitted now (dfImmediate) or through its display list.
  void DrawGeometry(TRenderContextInfo &rci);
  // The placement and tree properties, for the classes that publish them.
  void PublishPlacement(TPropertyPublisher &publisher);
  // What only a class's constructor sets.
  void SetDrawFlags(TDrawFlags flags) { m_DrawFlags = flags; }
  void ClearChanges(TChanges changes) { m_Changes = m_Changes - changes; }
  void SetBlended(bool blended) { m_Blended = blended; }
  void SetChanges(TChanges changes) { m_Changes = m_Changes + changes; }
  // Being read from a description (the component or its scene).
  bool IsLoading() const;
  void RebuildLocalMatrix();

private:
  // Takes a child out of the list (the tree step of DetachChild); the scene stays.
  std::unique_ptr<TGLBaseSceneObject> Unlink(TGLBaseSceneObject *child, bool keepChildren);
  // A node that leaves the tree leaves its scene and goes back to its owner.
  static std::unique_ptr<TGLBaseSceneObject> Release(std::unique_ptr<TGLBaseSceneObject> node);
  TGLBaseSceneObject *AdoptNew(std::unique_ptr<TGLBaseSceneObject> child, bool first);
  std::unique_ptr<TGLBaseSceneObject> TakeLifetime(TGLBaseSceneObject *child);
  void PlaceChild(int index, std::unique_ptr<TGLBaseSceneObject> child, bool insert);
  void SetRotationAngle(int index, float value);
  // The stored angles, made when first written.
  TVector4 &RotationAnglesValues();
  void RenderSorted(int first, int last, TRenderContextInfo &rci, bool opaqueAtOnce);

  // What a move and a frame touch for every node, together: the change and drawing state,
  // then the placement and the local matrix.
  TChanges m_Changes;
  TDrawFlags m_DrawFlags;
  bool m_Visible = true;
  bool m_Blended = false;
  bool m_ShowAxes = false;
  bool m_ObjectToWorldDirty = true;
  bool m_WorldToObjectDirty = true;
  bool m_CoordinatesGuard = false;
  TGLObjectsSorting m_ObjectsSorting = TGLObjectsSorting::osInherited;
  TTransformationMode m_TransformationMode = TTransformationMode::tmLocal;
  unsigned m_ListId = 0;
  std::int32_t m_UpdateCount = 0;
  TGLStage *m_Scene = nullptr;
  TGLBaseSceneObject *m_Parent = nullptr;
  std::vector<std::unique_ptr<TGLBaseSceneObject>> m_Children;
  std::unique_ptr<TGLObjectEffects> m_Effects;
  TGLCoordinates m_Position;
  TMatrix4 m_LocalMatrix;
  TGLCoordinates m_Direction;
  TGLCoordinates m_Up;
  TGLCoordinates m_Scale;
  TMatrix4 m_ObjectToWorld;
  std::unique_ptr<TMatrix4> m_WorldToObject;
  std::unique_ptr<TGLCoordinates> m_RotationAngles;
  std::unique_ptr<TGLBehaviours> m_Behaviours;
  float m_TagFloat = 0;
};

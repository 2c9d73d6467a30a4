/*
 * Implements a material that either draws its own settings (front and back faces, blending, fog
 * option, texture) or hands drawing to a linked library entry. Linking runs through FindLink,
 * which refuses loops, then WatchLibrary, which moves the free notification, then
 * SetLibMaterialName, which keeps the user lists and reports. Apply, Revert, Blends and
 * ReleaseHandles follow the link only while g_LinkDepth is below MaxLibMaterialChain, and
 * TLinkScope counts the links currently on the stack. Changes report either to the owning scene
 * object or to the owning entry's users.
 */
#include "materials/material.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "geometry/gl_state_cache.h"
#include "platform/exception.h"

using enum TBlendingMode;
using enum TMaterialOption;
using enum TRenderState;

namespace {

// Unit name passed with the assertion raised for a blending mode that Apply does not know.
constexpr const char *kUnit = "GLTexture";
constexpr int kUnknownBlendingModeLine = 2381;

// Entry links being followed by Apply, Revert or ReleaseHandles; the engine draws on one
// thread. Both halves of a draw nest the same way, so Revert undoes what Apply did.
int g_LinkDepth = 0;

// Raises g_LinkDepth for the lifetime of one forwarded call and lowers it on leaving, also when
// the call throws, so the depth counts only links still on the stack.
class TLinkScope {
public:
  TLinkScope() { ++g_LinkDepth; }
  ~TLinkScope() { --g_LinkDepth; }
  TLinkScope(const TLinkScope &) = delete;
  TLinkScope &operator=(const TLinkScope &) = delete;
};

} // namespace

// m_SceneObject is taken from owner only when NodeOwner() holds, and m_OwnerEntry whenever owner
// is an entry; ReportChange and FindLink decide by these two.
TGLMaterial::TGLMaterial(TPersistent *owner)
    : TGLUpdateAbleObject(owner), m_SceneObject(NodeOwner() ? dynamic_cast<TGLUpdateAbleComponent *>(owner) : nullptr),
      m_OwnerEntry(dynamic_cast<TGLAbstractLibMaterial *>(owner)) {}

// Leaving the user list here means the entry keeps no reference to this material once it is
// destroyed.
TGLMaterial::~TGLMaterial() {
  if (m_LibMaterial)
    m_LibMaterial->RemoveUser(*this);
}

void TGLMaterial::Assign(const TPersistent *source) {
  // Only another TGLMaterial is copied field by field; any other source goes to the base Assign.
  const auto *material = dynamic_cast<const TGLMaterial *>(source);
  if (!material) {
    TGLUpdateAbleObject::Assign(source);
    return;
  }
  // Refused before anything is copied.
  FindLink(material->m_MaterialLibrary, material->m_LibMaterialName);
  // Parts that neither has made stay defaults.
  if (m_BackProperties || material->m_BackProperties)
    BackProperties().Assign(&material->BackProperties());
  // Making a part on either side is needed so that a made source part overwrites a made part here,
  // while two unmade parts stay unmade.
  if (m_FrontProperties || material->m_FrontProperties)
    FrontProperties().Assign(&material->FrontProperties());
  m_BlendingMode = material->m_BlendingMode;
  m_MaterialOptions = material->m_MaterialOptions;
  if (m_Texture || material->m_Texture)
    Texture().Assign(&material->Texture());
  // The library is switched before the name is set, because SetLibMaterialName resolves the name
  // in m_MaterialLibrary.
  WatchLibrary(material->m_MaterialLibrary);
  SetLibMaterialName(material->m_LibMaterialName);
  ReportChange(this);
}

// A scene object owner takes precedence over an owning entry; a material owned by neither reports
// nowhere.
void TGLMaterial::ReportChange(TPersistent *) {
  if (m_SceneObject)
    m_SceneObject->SignalChange(this);
  else if (m_OwnerEntry)
    m_OwnerEntry->NotifyUsers();
}

void TGLMaterial::PublishProperties(TPropertyPublisher &publisher) {
  TGLUpdateAbleObject::PublishProperties(publisher);
  // A linked material draws with the entry's settings, so its own are not worth storing.
  auto ownSettings = [this] { return StoresOwnSettings(); };
  // Faces, blending and texture are stored only while no entry is linked; options, library and
  // name are always stored.
  publisher.Object("BackProperties", BackProperties()).StoredPredicate = ownSettings;
  publisher.Object("FrontProperties", FrontProperties()).StoredPredicate = ownSettings;
  publisher.Property("BlendingMode", this, &TGLMaterial::BlendingMode, &TGLMaterial::SetBlendingMode)
      .Default(bmOpaque)
      .Stored(ownSettings);
  publisher.Property("MaterialOptions", this, &TGLMaterial::MaterialOptions, &TGLMaterial::SetMaterialOptions);
  publisher.Object("Texture", Texture()).StoredPredicate = ownSettings;
  publisher.Property("MaterialLibrary", this, &TGLMaterial::MaterialLibrary, &TGLMaterial::SetMaterialLibrary);
  publisher.Property("LibMaterialName", this, &TGLMaterial::LibMaterialName, &TGLMaterial::SetLibMaterialName);
}

void TGLMaterial::SetFrontProperties(const TGLFaceProperties &properties) {
  FrontProperties().Assign(&properties);
  ReportChange(this);
}

void TGLMaterial::SetBackProperties(const TGLFaceProperties &properties) {
  BackProperties().Assign(&properties);
  ReportChange(this);
}

void TGLMaterial::SetBlendingMode(TBlendingMode mode) {
  StoreAndReport(m_BlendingMode, mode, [this] { ReportChange(this); });
}

void TGLMaterial::SetMaterialOptions(TMaterialOptions options) {
  StoreAndReport(m_MaterialOptions, options, [this] { ReportChange(this); });
}

// Unlike the face setters, this calls no ReportChange itself.
void TGLMaterial::SetTexture(const TGLTexture &texture) { Texture().Assign(&texture); }

// The FindLink call makes a loop raise before the library is stored; SetLibMaterialName then
// resolves the name already held in the new library.
void TGLMaterial::SetMaterialLibrary(TGLAbstractMaterialLibrary *library) {
  FindLink(library, m_LibMaterialName);
  WatchLibrary(library);
  SetLibMaterialName(m_LibMaterialName);
}

void TGLMaterial::WatchLibrary(TGLAbstractMaterialLibrary *library) {
  // Returning early on the same library avoids asking for a second free notification from it.
  if (library == m_MaterialLibrary)
    return;
  if (m_MaterialLibrary)
    m_LibraryWatch.RemoveFreeNotification(m_MaterialLibrary);
  m_MaterialLibrary = library;
  if (m_MaterialLibrary)
    m_LibraryWatch.FreeNotification(m_MaterialLibrary);
}

void TGLMaterial::TLibraryWatch::Notification(TComponent *component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Only the removal of the library currently in use matters; other notifications are ignored.
  if (operation != TOperation::opRemove || component != m_Material.m_MaterialLibrary)
    return;
  // The entries went with their library; the name stays, for a library set later.
  m_Material.m_MaterialLibrary = nullptr;
  // The entry is dropped without RemoveUser or a report, since it went away with its library.
  m_Material.m_LibMaterial = nullptr;
}

// Example: the owner entry is A, the name resolves to B, and B links to A. The walk goes from B to
// A within the limit, so the path becomes "A -> B" and the error reads "Cannot draw "A -> B ->
// A"". A scene object's material has no owner entry, so it never refuses a link.
TGLAbstractLibMaterial *TGLMaterial::FindLink(const TGLAbstractMaterialLibrary *library,
                                              const std::string &name) const {
  TGLAbstractLibMaterial *found = library ? library->FindLibMaterial(name) : nullptr;
  if (!found || !m_OwnerEntry)
    return found;
  // A loop longer than drawing follows does no harm (it is cut there), so the walk stops there.
  const TGLAbstractLibMaterial *entry = found;
  for (int step = 0; entry && entry != m_OwnerEntry && step < MaxLibMaterialChain; ++step)
    entry = entry->LinkedLibMaterial();
  if (entry != m_OwnerEntry)
    return found;
  std::string path = m_OwnerEntry->LibMaterialName();
  // This second walk ends, because the first walk reached m_OwnerEntry within MaxLibMaterialChain
  // steps.
  for (entry = found; entry != m_OwnerEntry; entry = entry->LinkedLibMaterial())
    path += " -> " + entry->LibMaterialName();
  throw ELibMaterialLoop("Cannot draw \"" + path + " -> " + m_OwnerEntry->LibMaterialName() +
                         "\": the entries would lead back to themselves without end");
}

// FindLink runs before anything is stored, so a refused link leaves name, entry and user lists
// unchanged. Example: the name moves from "X" to "Y" while neither is in the library. The name is
// stored, found equals nullptr equals the old entry, and so there is no report.
void TGLMaterial::SetLibMaterialName(const std::string &name) {
  TGLAbstractLibMaterial *found = FindLink(m_MaterialLibrary, name);
  m_LibMaterialName = name;
  if (found == m_LibMaterial)
    return;
  if (m_LibMaterial)
    m_LibMaterial->RemoveUser(*this);
  m_LibMaterial = found;
  if (m_LibMaterial)
    m_LibMaterial->AddUser(*this);
  ReportChange(this);
}

// This does not call RemoveUser, because the entry calling it is going away with its user list.
void TGLMaterial::ForgetLibMaterial() {
  WatchLibrary(nullptr);
  m_LibMaterialName.clear();
  m_LibMaterial = nullptr;
}

void TGLMaterial::Apply(TRenderContextInfo &rci) {
  // At a depth of MaxLibMaterialChain, the material past the last followed link draws its own
  // settings instead of forwarding.
  if (m_LibMaterial && g_LinkDepth < MaxLibMaterialChain) {
    const TLinkScope link;
    m_LibMaterial->Apply(rci);
    return;
  }
  // The name is set but resolves to nothing; TWarnOnce keeps this to one warning.
  if (!m_LibMaterialName.empty() && !m_LibMaterial)
    WarnEntryMissing();
  // The const overloads are used so that unmade faces are read as the shared default instead of
  // being made here.
  static_cast<const TGLMaterial &>(*this).FrontProperties().Apply(GL_FRONT);
  // Culled back faces are never seen, so their material is not worth sending.
  if (!rci.RenderStates.Contains(rsCullFace))
    static_cast<const TGLMaterial &>(*this).BackProperties().Apply(GL_BACK);
  switch (m_BlendingMode) {
  case bmOpaque: DisableStateCached(rci.RenderStates, rsBlend); break;
  case bmTransparency:
    EnableStateCached(rci.RenderStates, rsBlend);
    GL.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    break;
  case bmAdditive:
    EnableStateCached(rci.RenderStates, rsBlend);
    GL.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    break;
  default: throw AssertionFailure("Assertion failure", kUnit, kUnknownBlendingModeLine);
  }
  // Fog is disabled only if it was on. FogDisableCount records the suspension, and Revert turns
  // fog back on only when the count returns to zero.
  if (m_MaterialOptions.Contains(moIgnoreFog) && rci.RenderStates.Contains(rsFog)) {
    DisableStateCached(rci.RenderStates, rsFog);
    ++rci.FogDisableCount;
  }
  // A texture not made yet is a disabled one.
  if (m_Texture)
    m_Texture->Apply(rci.RenderStates);
  else
    DisableStateCached(rci.RenderStates, rsTexture2D);
}

void TGLMaterial::WarnEntryMissing() {
  // The message names the library when one is set, and otherwise says that none is set.
  const std::string where = m_MaterialLibrary ? "is not in " + WarningSubject(*m_MaterialLibrary)
                                              : "has no library to come from (MaterialLibrary is not set)";
  m_EntryMissing.Warn(WarningSubject(*this) + ": the material library entry \"" + m_LibMaterialName + "\" " + where +
                      ", so the material's own settings are drawn");
}

void TGLMaterial::Revert(TRenderContextInfo &rci) {
  // This uses the same test as Apply; because both halves nest alike, the material that applied is
  // the one that reverts.
  if (m_LibMaterial && g_LinkDepth < MaxLibMaterialChain) {
    const TLinkScope link;
    m_LibMaterial->Revert(rci);
    return;
  }
  // Only the fog suspension is undone here, and the count guard keeps it from going below zero.
  if (m_MaterialOptions.Contains(moIgnoreFog) && rci.FogDisableCount > 0) {
    --rci.FogDisableCount;
    if (rci.FogDisableCount == 0)
      EnableStateCached(rci.RenderStates, rsFog);
  }
}

bool TGLMaterial::Blends() const {
  // This follows the same depth cap as Apply, so the answer matches the blending that Apply
  // actually sends.
  if (m_LibMaterial && g_LinkDepth < MaxLibMaterialChain) {
    const TLinkScope link;
    return m_LibMaterial->Blends();
  }
  return m_BlendingMode != bmOpaque;
}

void TGLMaterial::ReleaseHandles(bool glContextLost) {
  // Unlike Apply, this goes on after forwarding, so the material's own texture handles are
  // released as well.
  if (m_LibMaterial && g_LinkDepth < MaxLibMaterialChain) {
    const TLinkScope link;
    m_LibMaterial->ReleaseHandles(glContextLost);
  }
  if (m_Texture)
    m_Texture->ReleaseHandles(glContextLost);
}

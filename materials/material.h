// The material of a drawable object: front and back face properties, a blending mode, a fog
// option and a texture, or instead a shared entry of a material library named by
// LibMaterialName.
//
// A TGLMaterial is a value object owned by a scene object or by a material-library entry and
// lives as long as that owner. It owns its two face properties and its texture, made when first
// asked for (until then they are the defaults: a material that names a library entry never
// needs its own); the library and the linked entry are only referred to. A change to anything it owns reports to the
// owner: a scene object is asked for a repaint (SignalChange), an entry tells every material
// that uses it. The rendering pass calls Apply before an object's geometry and Revert after
// it; both go through the state caches, so unchanged state costs no OpenGL call.
#pragma once

#include "components/enumeration.h"
#include "components/set.h"
#include "geometry/engine_warnings.h"
#include "geometry/render_context_info.h"
#include "geometry/update_able.h"
#include "materials/face_properties.h"
#include "materials/material_library_link.h"
#include "materials/texture.h"
#include "platform/exception.h"

#include <cstdint>
#include <memory>
#include <string>

// A library link that would make entries draw with themselves without end.
class ELibMaterialLoop : public Exception {
public:
  using Exception::Exception;
};

// How many entry-to-entry links drawing follows (see SetLibMaterialName).
inline constexpr int MaxLibMaterialChain = 16;

enum class TBlendingMode : std::uint8_t { bmOpaque, bmTransparency, bmAdditive };
constexpr auto EnumNames(TBlendingMode) { return MakeEnumNames("bmOpaque", "bmTransparency", "bmAdditive"); }

// moIgnoreFog: the object is drawn without fog.
enum class TMaterialOption : std::uint8_t { moIgnoreFog };
constexpr auto EnumNames(TMaterialOption) { return MakeEnumNames("moIgnoreFog"); }
using TMaterialOptions = TSet<TMaterialOption>;

class TGLMaterial : public TGLUpdateAbleObject {
public:
  explicit TGLMaterial(TPersistent *owner);
  // Leaves the user list of the linked entry.
  ~TGLMaterial() override;

  // From another material: faces, blending, options, texture, library and entry name (the
  // name through its setter), then one report. Any other source raises EConvertError.
  void Assign(const TPersistent *source) override;
  // Reports to the owning scene object or entry only; OnChange is not raised.
  void ReportChange(TPersistent *sender) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  TGLFaceProperties &FrontProperties() { return Made(m_FrontProperties); }
  const TGLFaceProperties &FrontProperties() const { return OrDefault(m_FrontProperties); }
  TGLFaceProperties &BackProperties() { return Made(m_BackProperties); }
  const TGLFaceProperties &BackProperties() const { return OrDefault(m_BackProperties); }
  // Each assigns the given face properties to the owned ones, then reports.
  void SetFrontProperties(const TGLFaceProperties &properties);
  void SetBackProperties(const TGLFaceProperties &properties);

  TBlendingMode BlendingMode() const { return m_BlendingMode; }
  void SetBlendingMode(TBlendingMode mode);
  TMaterialOptions MaterialOptions() const { return m_MaterialOptions; }
  void SetMaterialOptions(TMaterialOptions options);

  TGLTexture &Texture() { return Made(m_Texture); }
  const TGLTexture &Texture() const { return OrDefault(m_Texture); }
  // Assigns the given texture to the owned one: every setting, the image and a new upload.
  void SetTexture(const TGLTexture &texture);

  TGLAbstractMaterialLibrary *MaterialLibrary() const { return m_MaterialLibrary; }
  // Stores the library, then resolves LibMaterialName in it again. The library is watched
  // (free notification): when it is destroyed the material forgets it and the entry it held.
  void SetMaterialLibrary(TGLAbstractMaterialLibrary *library);
  const std::string &LibMaterialName() const { return m_LibMaterialName; }
  // Stores the name and links the entry of that name, if the library has one. Only a change of
  // the linked entry (a new one, or none after one) moves this material between user lists
  // and reports.
  //
  // The material of an entry may draw with another entry, but entries never lead back to
  // themselves: a link that would (an entry naming itself, two naming each other) raises
  // ELibMaterialLoop and nothing changes. Drawing follows at most MaxLibMaterialChain links;
  // the material past them applies its own settings.
  void SetLibMaterialName(const std::string &name);
  // The entry in use, nullptr when the material applies its own settings.
  TGLAbstractLibMaterial *LibMaterial() const { return m_LibMaterial; }
  // Called by an entry that is going away: forgets the library, the name and the entry,
  // without a report.
  void ForgetLibMaterial();

  // Sends the material for the geometry that follows: the linked entry's, or the front face,
  // the back face unless faces are culled, blending, fog suspension and the texture. Needs a
  // current rendering context.
  void Apply(TRenderContextInfo &rci);
  // Ends the fog suspension of Apply; the next Apply sets everything else again.
  void Revert(TRenderContextInfo &rci);
  // Whether Apply blends: the linked entry's blending mode (down the links Apply follows), or
  // this material's own. Scene objects sort by it.
  bool Blends() const;
  // The linked entry's handles first, then the texture's.
  void ReleaseHandles(bool glContextLost);

private:
  // Hears of the destruction of the material's library; a material is no component, so it
  // asks for free notification through this one.
  class TLibraryWatch : public TComponent {
  public:
    explicit TLibraryWatch(TGLMaterial &material) : TComponent(nullptr), m_Material(material) {}
    void Notification(TComponent *component, TOperation operation) override;

  private:
    TGLMaterial &m_Material;
  };

  bool StoresOwnSettings() const { return m_LibMaterial == nullptr; }
  template <class T> T &Made(std::unique_ptr<T> &part) {
    if (!part)
      part = std::make_unique<T>(this);
    return *part;
  }
  // A part not made yet reads as one just made.
  template <class T> static const T &OrDefault(const std::unique_ptr<T> &part) {
    static const T made(nullptr);
    return part ? *part : made;
  }
  // Says once that LibMaterialName names an entry that is not there.
  void WarnEntryMissing();
  // Stores the library and moves the free notification to it.
  void WatchLibrary(TGLAbstractMaterialLibrary *library);
  // The entry of name in library, refused when linking it would close a loop of entries.
  TGLAbstractLibMaterial *FindLink(const TGLAbstractMaterialLibrary *library, const std::string &name) const;

  std::unique_ptr<TGLFaceProperties> m_FrontProperties;
  std::unique_ptr<TGLFaceProperties> m_BackProperties;
  TBlendingMode m_BlendingMode = TBlendingMode::bmOpaque;
  std::unique_ptr<TGLTexture> m_Texture;
  TGLAbstractMaterialLibrary *m_MaterialLibrary = nullptr;
  std::string m_LibMaterialName;
  TMaterialOptions m_MaterialOptions;
  TGLAbstractLibMaterial *m_LibMaterial = nullptr;
  // The owner's role, fixed at construction.
  TGLUpdateAbleComponent *m_SceneObject;
  TGLAbstractLibMaterial *m_OwnerEntry;
  TLibraryWatch m_LibraryWatch{*this};
  TWarnOnce m_EntryMissing;
};

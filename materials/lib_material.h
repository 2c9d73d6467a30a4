// TGLLibMaterial: one named, shared material of a material library.
//
// An entry lives in the TGLLibMaterials collection of its library and owns its material and
// the texture offset and scale that make its texture matrix. A scene object's material that
// names the entry draws with it (Apply, Revert) and stays on its user list; so does an entry
// that takes this one's texture as its second texture (on texture unit 1). A change of the
// entry's material, matrix or second texture tells every user, and through them the objects
// that draw with it. When the entry is destroyed, the materials that use it forget their link
// and the entries that use it as their second texture drop it.
//
// Second textures may chain from entry to entry but never lead back: a name that would close
// such a loop is refused with ELibMaterialCycle, and the entry keeps what it had.
#pragma once

#include "components/collection.h"
#include "geometry/coordinates.h"
#include "geometry/vector_types.h"
#include "materials/material.h"
#include "materials/material_library_link.h"
#include "platform/exception.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class TGLLibMaterials;
class TLibMaterialNames;

// A second-texture name that would make entries lead back to themselves.
class ELibMaterialCycle : public Exception {
public:
  using Exception::Exception;
};

class TGLLibMaterial : public TCollectionItem, public TGLAbstractLibMaterial {
public:
  // A user is a material that names the entry or an entry that uses it as second texture.
  using TUser = std::variant<TGLMaterial *, TGLLibMaterial *>;

  // Named "LibMaterial", or the first of "LibMaterial1", "LibMaterial2"... that no other entry
  // of the collection has.
  explicit TGLLibMaterial(TCollection *collection);
  ~TGLLibMaterial() override;

  // From another entry: a name made unique from its name (this entry's own name not counted),
  // its material, offset and scale and second-texture name. Any other source raises
  // EConvertError.
  void Assign(const TPersistent *source) override;
  std::string DisplayName() const override { return m_Name; }
  void PublishProperties(TPropertyPublisher &publisher) override;

  const std::string &Name() const { return m_Name; }
  // Taken as given while the library is read from a description or when no other entry has
  // it; otherwise the unique name made from it.
  void SetName(const std::string &name);

  TGLMaterial &Material() { return m_Material; }
  const TGLMaterial &Material() const { return m_Material; }
  void SetMaterial(const TGLMaterial &material) { m_Material.Assign(&material); }
  TGLCoordinates &TextureOffset() { return m_TextureOffset; }
  TGLCoordinates &TextureScale() { return m_TextureScale; }
  void SetTextureOffset(const TGLCoordinates &offset);
  void SetTextureScale(const TGLCoordinates &scale);

  bool TextureMatrixIsIdentity() const { return m_TextureMatrixIsIdentity; }
  // Meaningful while TextureMatrixIsIdentity is false.
  const TMatrix4 &TextureMatrix() const { return m_TextureMatrix; }
  // Recomputed from offset and scale; then the users are told.
  void CalculateTextureMatrix();

  // The entry whose texture goes on texture unit 1; empty for none.
  const std::string &Texture2Name() const { return m_Texture2Name; }
  void SetTexture2Name(const std::string &name);
  // The entry that name was found as at the last Apply; nullptr before, or once it is gone.
  TGLLibMaterial *Texture2() const { return m_Texture2; }
  // Forgets the second entry when it is the one given (it is being destroyed).
  void DropTexture2(TGLLibMaterial &entry);

  void Apply(TRenderContextInfo &rci) override;
  void Revert(TRenderContextInfo &rci) override;
  void ReleaseHandles(bool glContextLost) override;
  bool Blends() const override { return m_Material.Blends(); }

  // A user added twice fails with an assertion.
  void AddUser(TGLMaterial &material) override;
  void RemoveUser(TGLMaterial &material) override;
  void AddUser(TGLLibMaterial &entry);
  void RemoveUser(TGLLibMaterial &entry);
  const std::vector<TUser> &Users() const { return m_Users; }
  // Materials report a change, entries tell their own users; a notification that comes back
  // to an entry already telling its users stops there.
  void NotifyUsers() override;
  TGLAbstractLibMaterial *LinkedLibMaterial() const override { return m_Material.LibMaterial(); }
  std::string LibMaterialName() const override { return m_Name; }

  // Given to the entry's texture: the library's OnTextureNeeded, then its texture paths.
  void ResolveTextureFile(TPersistent *sender, std::string &textureFileName);

  // The collection as TGLLibMaterials; nullptr once the entry has left it.
  TGLLibMaterials *LibMaterials() const;

private:
  friend class TGLLibMaterials;

  // Stores the name and moves it in the collection's names.
  void StoreName(std::string name);

  std::vector<TUser> m_Users;
  std::string m_Name;
  TGLMaterial m_Material;
  TGLCoordinates m_TextureOffset;
  TGLCoordinates m_TextureScale;
  bool m_TextureMatrixIsIdentity = true;
  TMatrix4 m_TextureMatrix{};
  std::string m_Texture2Name;
  bool m_Notifying = false;
  TGLLibMaterial *m_Texture2 = nullptr;
  // The names of the collection the entry was made in; nullptr outside one, or once the
  // collection is being destroyed.
  TLibMaterialNames *m_Names = nullptr;
  std::uint64_t m_Place = 0;
};

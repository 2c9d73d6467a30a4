/*
 * Implements a library entry: its name kept unique through the collection's name index, a texture
 * matrix derived from offset and scale, and an optional second texture drawn on unit 1. Every
 * change to matrix, material or second texture goes through NotifyUsers, which reports to
 * materials and passes on through entries that use this one. Second-texture names are checked for
 * loops before they are accepted and looked up lazily at Apply. Texture files are resolved through
 * the library's handler and search paths.
 */
#include "materials/lib_material.h"

#include "components/properties.h"
#include "components/scoped_flag.h"
#include "geometry/gl_state_cache.h"
#include "geometry/matrix_math.h"
#include "materials/lib_materials.h"
#include "materials/material_library.h"
#include "opengl/implementation_flags.h"
#include "opengl/texture_coordinate_routing.h"
#include "platform/file_path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

using enum TCoordinatesKind;

namespace {

// The unit name and the two numbers below are passed as they stand to AssertionFailure when
// AddUser finds a duplicate.
constexpr const char *kUnit = "GLTexture";
constexpr int kMaterialAddedTwiceLine = 2540;
constexpr int kEntryAddedTwiceLine = 2555;

// With this offset and kDefaultScale the texture matrix is the identity, and Apply loads none.
constexpr TVector4 kDefaultOffset{0, 0, 0, 0};
constexpr TVector4 kDefaultScale{1, 1, 1, 0};

bool FileExists(const std::string &fileName) {
  // The error_code overload makes a path that cannot be checked count as absent instead of
  // throwing.
  std::error_code error;
  return std::filesystem::exists(NativePath(fileName), error);
}

// A name that no search path applies to: a drive, or a path from the root (either separator).
bool IsRootedName(const std::string &fileName) {
  // For example "C:\tex\a.bmp" and "/tex/a.bmp" are rooted; "tex/a.bmp" is searched for along the
  // texture paths.
  return fileName.find(':') != std::string::npos || fileName.starts_with('\\') || fileName.starts_with('/');
}

} // namespace

TGLLibMaterial::TGLLibMaterial(TCollection *collection)
    : TCollectionItem(collection), m_Material(this), m_TextureOffset(this, kDefaultOffset, ckFree),
      m_TextureScale(this, kDefaultScale, ckFree) {
  const TGLLibMaterials *entries = LibMaterials();
  // The unique name is made before the entry is added to the names, so its own name cannot count
  // against it.
  m_Name = entries ? entries->MakeUniqueName("LibMaterial", this) : "LibMaterial";
  if (entries) {
    m_Names = &entries->m_Names;
    m_Place = m_Names->Add(m_Name, *this);
  }
  m_Material.Texture().SetImageFileNeeded(
      [this](TPersistent *sender, std::string &textureFileName) { ResolveTextureFile(sender, textureFileName); });
  // Changing offset or scale in place recomputes the matrix, and that recomputation tells the
  // users.
  m_TextureOffset.OnChange = [this](TPersistent *) { CalculateTextureMatrix(); };
  m_TextureScale.OnChange = [this](TPersistent *) { CalculateTextureMatrix(); };
}

TGLLibMaterial::~TGLLibMaterial() {
  // Taking the name out first lets the index lower its free number for this name's base.
  if (m_Names)
    m_Names->Remove(m_Name, m_Place);
  // Clearing the name drops this entry from its second entry's user list and tells the users while
  // they are still listed.
  SetTexture2Name("");
  // The list is emptied before the calls, so a user that removes itself during them changes the
  // empty list, not the one being walked.
  for (const TUser &user : std::exchange(m_Users, {})) {
    if (TGLMaterial *const *material = std::get_if<TGLMaterial *>(&user))
      (*material)->ForgetLibMaterial();
    else
      std::get<TGLLibMaterial *>(user)->DropTexture2(*this);
  }
}

void TGLLibMaterial::Assign(const TPersistent *source) {
  const auto *entry = dynamic_cast<const TGLLibMaterial *>(source);
  if (!entry) {
    TCollectionItem::Assign(source);
    return;
  }
  const TGLLibMaterials *entries = LibMaterials();
  // Its own name does not count, so that a copied collection keeps the source's names.
  StoreName(entries ? entries->MakeUniqueName(entry->m_Name, this) : entry->m_Name);
  m_Material.Assign(&entry->m_Material);
  m_TextureOffset.Assign(&entry->m_TextureOffset);
  m_TextureScale.Assign(&entry->m_TextureScale);
  // The new name is set only to test it for a loop; on a loop the old name is put back before
  // throwing.
  const std::string previous = std::exchange(m_Texture2Name, entry->m_Texture2Name);
  if (entries) {
    const std::vector<std::string> loop = entries->Texture2Loop(*this);
    if (!loop.empty()) {
      m_Texture2Name = previous;
      throw ELibMaterialCycle("Cannot take \"" + entry->m_Texture2Name + "\" as the second texture of \"" + m_Name +
                              "\": " + TGLLibMaterials::LoopText(loop) + " would never end");
    }
  }
  // The second entry found for the old name is no longer the one to use.
  if (m_Texture2 && m_Texture2Name != previous) {
    m_Texture2->RemoveUser(*this);
    m_Texture2 = nullptr;
  }
  // Offset and scale were copied above, so the matrix is recomputed here and the users told.
  CalculateTextureMatrix();
}

void TGLLibMaterial::PublishProperties(TPropertyPublisher &publisher) {
  TCollectionItem::PublishProperties(publisher);
  publisher.Property("Name", this, &TGLLibMaterial::Name, &TGLLibMaterial::SetName);
  publisher.Object("Material", m_Material);
  publisher.Object("TextureOffset", m_TextureOffset);
  publisher.Object("TextureScale", m_TextureScale);
  publisher.Property("Texture2Name", this, &TGLLibMaterial::Texture2Name, &TGLLibMaterial::SetTexture2Name);
}

void TGLLibMaterial::SetName(const std::string &name) {
  if (name == m_Name)
    return;
  const TGLLibMaterials *entries = LibMaterials();
  // A description names its entries as they were written; the loops are checked once it is
  // all read (TGLLibMaterials::FinishReading).
  if (!entries || entries->Reading()) {
    StoreName(name);
    return;
  }
  // The entry's own name counts as taken: renaming LibMaterial1 to a taken LibMaterial gives
  // LibMaterial2.
  const std::string previous = m_Name;
  // Passing no exception makes the entry's own name count as taken.
  StoreName(entries->MakeUniqueName(name));
  // Entries that name the new name now lead here: that may close a loop through this entry.
  const std::vector<std::string> loop = entries->Texture2Loop(*this);
  if (!loop.empty()) {
    const std::string refused = m_Name;
    // The entry is moved back to its old name in the index before the exception leaves.
    StoreName(previous);
    throw ELibMaterialCycle("Cannot rename \"" + previous + "\" to \"" + refused + "\": the second textures " +
                            TGLLibMaterials::LoopText(loop) + " would never end");
  }
}

void TGLLibMaterial::StoreName(std::string name) {
  // Rename must run while m_Name still holds the old name, which it needs to find the entry.
  if (m_Names)
    m_Names->Rename(m_Name, name, m_Place);
  m_Name = std::move(name);
}

void TGLLibMaterial::SetTextureOffset(const TGLCoordinates &offset) {
  m_TextureOffset.Assign(&offset);
  CalculateTextureMatrix();
}

void TGLLibMaterial::SetTextureScale(const TGLCoordinates &scale) {
  m_TextureScale.Assign(&scale);
  CalculateTextureMatrix();
}

void TGLLibMaterial::CalculateTextureMatrix() {
  // For example offset (0.5, 0, 0) and scale (2, 2, 1) give a non-identity matrix built from those
  // x, y, z values; the fourth components do not enter the matrix. While the flag is true the old
  // matrix is left in place.
  m_TextureMatrixIsIdentity = m_TextureOffset.SameAs(kDefaultOffset) && m_TextureScale.SameAs(kDefaultScale);
  if (!m_TextureMatrixIsIdentity) {
    const TVector4 &s = m_TextureScale.Values();
    const TVector4 &o = m_TextureOffset.Values();
    m_TextureMatrix = MakeScaleOffsetMatrix({s[0], s[1], s[2]}, {o[0], o[1], o[2]});
  }
  NotifyUsers();
}

void TGLLibMaterial::SetTexture2Name(const std::string &name) {
  if (name == m_Texture2Name)
    return;
  const TGLLibMaterials *entries = LibMaterials();
  // While a description is read, names are not final: its loops are cut once it is all read
  // (TGLLibMaterials::FinishReading).
  if (entries && !entries->Reading()) {
    const std::string previous = std::exchange(m_Texture2Name, name);
    const std::vector<std::string> loop = entries->Texture2Loop(*this);
    // Restored before the check's result is used, so a refused name leaves the entry as it was.
    m_Texture2Name = previous;
    if (!loop.empty())
      throw ELibMaterialCycle("Cannot take \"" + name + "\" as the second texture of \"" + m_Name +
                              "\": " + TGLLibMaterials::LoopText(loop) + " would never end");
  }
  // The cached entry belongs to the old name; the next Apply looks the new name up.
  if (m_Texture2) {
    m_Texture2->RemoveUser(*this);
    m_Texture2 = nullptr;
  }
  m_Texture2Name = name;
  NotifyUsers();
}

void TGLLibMaterial::DropTexture2(TGLLibMaterial &entry) {
  if (m_Texture2 != &entry)
    return;
  // The name is kept, so the next Apply may find another entry of that name.
  m_Texture2 = nullptr;
  NotifyUsers();
}

void TGLLibMaterial::Apply(TRenderContextInfo &rci) {
  // The entry's own matrix goes on before its material, and Revert resets it last.
  if (!m_TextureMatrixIsIdentity)
    LoadTextureMatrix(m_TextureMatrix);
  m_Material.Apply(rci);
  if (m_Texture2Name.empty() || !GL_ARB_multitexture)
    return;
  // Looked up once and cached; registering as a user lets the second entry's changes and
  // destruction reach this one.
  if (!m_Texture2) {
    const TGLLibMaterials *entries = LibMaterials();
    TGLLibMaterial *found = entries ? entries->FindLibMaterial(m_Texture2Name) : nullptr;
    // No entry of that name yet: this draw has no second texture, and the next Apply tries again.
    if (!found)
      return;
    m_Texture2 = found;
    found->AddUser(*this);
  }
  TGLTexture &texture = m_Texture2->m_Material.Texture();
  if (texture.Disabled())
    return;
  // Unit 1 is set up and unit 0 made active again, so later texture calls act on the first unit.
  GL.glActiveTextureARB(GL_TEXTURE1_ARB);
  GL.glEnable(GL_TEXTURE_2D);
  GL.glBindTexture(GL_TEXTURE_2D, texture.TextureHandle());
  GL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(GLTextureMode(texture.TextureMode())));
  if (!m_Texture2->m_TextureMatrixIsIdentity) {
    GL.glMatrixMode(GL_TEXTURE);
    // The second entry's own matrix, loaded on unit 1 and back to the modelview stack afterwards.
    GL.glLoadMatrixf(m_Texture2->m_TextureMatrix[0].data());
    GL.glMatrixMode(GL_MODELVIEW);
  }
  RouteTexCoordsDual();
  GL.glActiveTextureARB(GL_TEXTURE0_ARB);
}

void TGLLibMaterial::Revert(TRenderContextInfo &rci) {
  // The entry Apply used, even if it was renamed since: unit 1 is switched off after it.
  if (!m_Texture2Name.empty() && GL_ARB_multitexture && m_Texture2) {
    RouteTexCoordsPlain();
    GL.glActiveTextureARB(GL_TEXTURE1_ARB);
    if (!m_Texture2->m_TextureMatrixIsIdentity) {
      GL.glMatrixMode(GL_TEXTURE);
      GL.glLoadIdentity();
      GL.glMatrixMode(GL_MODELVIEW);
    }
    GL.glDisable(GL_TEXTURE_2D);
    GL.glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  m_Material.Revert(rci);
  if (!m_TextureMatrixIsIdentity)
    ResetTextureMatrix();
}

void TGLLibMaterial::ReleaseHandles(bool glContextLost) {
  m_Material.ReleaseHandles(glContextLost);
  const TGLLibMaterials *entries = LibMaterials();
  if (!entries)
    return;
  // Down the chain of second textures. Loops are cut wherever they can form, but a read that
  // failed half-way leaves its entries unchecked: the walk takes at most one step an entry.
  const TGLLibMaterial *current = this;
  // For example, with three entries and A naming B, B naming C, C naming B, a walk from A stops
  // after three steps instead of circling.
  for (int step = 0; step < entries->Count() && !current->m_Texture2Name.empty(); ++step) {
    TGLLibMaterial *second = entries->FindLibMaterial(current->m_Texture2Name);
    // A chain that comes back to this entry stops there, since its handles were released above.
    if (!second || second == this)
      return;
    second->m_Material.ReleaseHandles(glContextLost);
    current = second;
  }
}

void TGLLibMaterial::AddUser(TGLMaterial &material) {
  // Found by value comparison of the variant, so the same pointer as material or as entry counts
  // separately.
  if (std::ranges::find(m_Users, TUser(&material)) != m_Users.end())
    throw AssertionFailure("Assertion failure", kUnit, kMaterialAddedTwiceLine);
  m_Users.emplace_back(&material);
}

// Removes every occurrence; a material not on the list is ignored.
void TGLLibMaterial::RemoveUser(TGLMaterial &material) { std::erase(m_Users, TUser(&material)); }

void TGLLibMaterial::AddUser(TGLLibMaterial &entry) {
  if (std::ranges::find(m_Users, TUser(&entry)) != m_Users.end())
    throw AssertionFailure("Assertion failure", kUnit, kEntryAddedTwiceLine);
  m_Users.emplace_back(&entry);
}

void TGLLibMaterial::RemoveUser(TGLLibMaterial &entry) { std::erase(m_Users, TUser(&entry)); }

void TGLLibMaterial::NotifyUsers() {
  if (m_Notifying)
    return;
  TScopedFlag notifying(m_Notifying);
  // By index, so that the list is read afresh after each report.
  for (std::size_t i = 0; i < m_Users.size(); ++i) {
    // Copied out of the list, because a report may add or remove users and move the vector's
    // elements.
    const TUser user = m_Users[i];
    if (TGLMaterial *const *material = std::get_if<TGLMaterial *>(&user))
      (*material)->ReportChange(this);
    else
      std::get<TGLLibMaterial *>(user)->NotifyUsers();
  }
}

void TGLLibMaterial::ResolveTextureFile(TPersistent *, std::string &textureFileName) {
  const TGLLibMaterials *entries = LibMaterials();
  TGLMaterialLibrary *library = entries ? entries->MaterialLibrary() : nullptr;
  // An entry outside a library leaves the file name as it is.
  if (!library)
    return;
  // The handler may rewrite the name before the paths are tried.
  if (library->OnTextureNeeded)
    library->OnTextureNeeded(library, textureFileName);
  if (IsRootedName(textureFileName))
    return;
  for (const std::string &path : library->TexturePathList()) {
    // Joined without a separator, so "textures/" and "a.bmp" give "textures/a.bmp"; the first
    // existing file wins, and if none exists the name is left unchanged.
    std::string candidate = path + textureFileName;
    if (FileExists(candidate)) {
      textureFileName = std::move(candidate);
      return;
    }
  }
}

// nullptr when the entry has no collection or its collection is not a TGLLibMaterials.
TGLLibMaterials *TGLLibMaterial::LibMaterials() const { return dynamic_cast<TGLLibMaterials *>(Collection()); }

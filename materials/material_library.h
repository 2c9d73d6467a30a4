// TGLMaterialLibrary: a non-visual component holding named, shared materials.
//
// The library owns its entries (Materials, a TGLLibMaterials collection) and the list of
// folders its entries' textures are looked for in (TexturePaths). Materials of scene objects
// name an entry through MaterialLibrary + LibMaterialName and are told, through free
// notification, when the library goes away. The library is written to and read from a stream
// as its component description (components/description.h). Second-texture loops that a read or
// a deletion would leave are cut, and kept as reports, rather than failing.
#pragma once

#include "materials/lib_materials.h"
#include "materials/material_library_link.h"
#include "materials/texture_settings.h"

#include <iosfwd>
#include <string>
#include <vector>

class TGLMaterialLibrary : public TGLAbstractMaterialLibrary {
public:
  explicit TGLMaterialLibrary(TComponent *owner);
  ~TGLMaterialLibrary() override;

  void PublishProperties(TPropertyPublisher &publisher) override;
  // Finishes the entries (texture matrices), then the component. A loop of second textures
  // the description made is cut and reported in CutLoopReports; the read goes on.
  void Loaded() override;

  TGLAbstractLibMaterial *FindLibMaterial(const std::string &name) const override;

  TGLLibMaterials &Materials() { return m_Materials; }
  const TGLLibMaterials &Materials() const { return m_Materials; }
  void SetMaterials(const TGLLibMaterials &materials) { m_Materials.Assign(&materials); }

  // Folders separated by ";"; each is trimmed of blanks and control characters, empty ones
  // are dropped, and each ends with "\" in the list.
  const std::string &TexturePaths() const { return m_TexturePaths; }
  void SetTexturePaths(const std::string &paths);
  // Empty when TexturePaths is.
  const std::vector<std::string> &TexturePathList() const { return m_TexturePathList; }

  // Asked first when an entry's texture loads a file; may replace the name. Sender: the library.
  TTextureNeededEvent OnTextureNeeded;

  // One line for each second-texture loop the library had to cut (read from a description, or
  // closed by deleting one of two entries of a name), naming the loop; oldest first.
  const std::vector<std::string> &CutLoopReports() const { return m_CutLoopReports; }
  void ReportCutLoops(const std::vector<std::string> &cuts);

  // The library with all its entries, as its component description.
  virtual void WriteLibraryToStream(std::ostream &stream);
  // Reads such a description into this library: its entries are replaced by the stream's.
  // A malformed description raises EReadError naming the line.
  virtual void ReadLibraryFromStream(std::istream &stream);

private:
  TGLLibMaterials m_Materials{this};
  std::string m_TexturePaths;
  std::vector<std::string> m_TexturePathList;
  std::vector<std::string> m_CutLoopReports;
};

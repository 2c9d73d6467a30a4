/*
 * Implements the material library component: it owns the TGLLibMaterials collection and publishes
 * it with TexturePaths. After a read it finishes the entries and keeps their loop-cut messages as
 * reports. TexturePaths is split into a folder list whenever it is set. The whole library travels
 * through streams as component-description text, read fully into memory before parsing.
 */
#include "materials/material_library.h"

#include "components/description.h"
#include "components/properties.h"

#include <array>
#include <istream>
#include <ostream>

namespace {

// Chunk in which a stream is read.
constexpr std::size_t kStreamBufferSize = 16384;

// The unsigned cast keeps bytes above 127 from counting as control characters through a negative
// char.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Example: "  tex \t" becomes "tex", and a string of only blanks becomes "".
std::string Trimmed(const std::string &text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlankOrControl(text[first]))
    ++first;
  while (last > first && IsBlankOrControl(text[last - 1]))
    --last;
  return text.substr(first, last - first);
}

} // namespace

TGLMaterialLibrary::TGLMaterialLibrary(TComponent *owner) : TGLAbstractMaterialLibrary(owner) {}

TGLMaterialLibrary::~TGLMaterialLibrary() = default;

void TGLMaterialLibrary::PublishProperties(TPropertyPublisher &publisher) {
  TGLAbstractMaterialLibrary::PublishProperties(publisher);
  publisher.Collection("Materials", m_Materials);
  publisher.Property("TexturePaths", this, &TGLMaterialLibrary::TexturePaths, &TGLMaterialLibrary::SetTexturePaths);
}

void TGLMaterialLibrary::Loaded() {
  // Cut and reported, not raised: a stored library with a loop must not keep the description
  // that holds it (the program's window, say) from being made.
  ReportCutLoops(m_Materials.FinishReading());
  TGLAbstractMaterialLibrary::Loaded();
}

void TGLMaterialLibrary::ReportCutLoops(const std::vector<std::string> &cuts) {
  for (const std::string &cut : cuts)
    m_CutLoopReports.push_back("Material library " + (Name().empty() ? ClassName() : Name()) + ": " + cut);
}

TGLAbstractLibMaterial *TGLMaterialLibrary::FindLibMaterial(const std::string &name) const {
  return m_Materials.FindLibMaterial(name);
}

void TGLMaterialLibrary::SetTexturePaths(const std::string &paths) {
  m_TexturePathList.clear();
  m_TexturePaths = paths;
  std::size_t start = 0;
  // The "<=" also handles the segment after the last ";" or an empty string. Example: "a; ;b\\"
  // gives "a\\" and "b\\". An empty string gives one empty segment, so the list stays empty.
  while (start <= paths.size()) {
    std::size_t end = paths.find(';', start);
    if (end == std::string::npos)
      end = paths.size();
    std::string path = Trimmed(paths.substr(start, end - start));
    if (!path.empty()) {
      if (!path.ends_with('\\'))
        path += '\\';
      m_TexturePathList.push_back(std::move(path));
    }
    start = end + 1;
  }
}

void TGLMaterialLibrary::WriteLibraryToStream(std::ostream &stream) {
  const std::string text = WriteDescription(*this);
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The stream's state is checked after the single write, and a failed write raises EFilerError.
  if (!stream)
    throw EFilerError("The material library could not be written to its stream");
}

void TGLMaterialLibrary::ReadLibraryFromStream(std::istream &stream) {
  std::string text;
  std::array<char, kStreamBufferSize> buffer;
  // The last chunk sets failbit on a short read, but gcount() still holds its bytes, so it is
  // appended. Reaching the end of the stream is not an error; only bad() raises.
  while (stream.read(buffer.data(), buffer.size()) || stream.gcount() > 0)
    text.append(buffer.data(), static_cast<std::size_t>(stream.gcount()));
  if (stream.bad())
    throw EReadError("The material library could not be read from its stream");
  ReadDescription(text, *this);
}

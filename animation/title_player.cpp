/*
 * Loads titles and plays them through a stage viewer. LoadTitle reads the file, points relative
 * picture names at the title's folder when the picture is found there, and checks the camera and
 * the design size. TTitlePlayer hooks the viewer's BeforeRender, so that before each render Frame
 * sets the projection from TitleFrustum unless the framing is tfFollow. Show swaps in a title and
 * applies its animation at the playing time already reached. The file also turns --set values into
 * Windows-1251 and polls a file's stat to notice new saves.
 */
#include "animation/title_player.h"

#include "components/collection.h"
#include "components/properties.h"
#include "fonts/cp1251.h"
#include "materials/picture_image.h"
#include "opengl/entry_points.h"
#include "scene/camera.h"
#include "scene/stage_viewer.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <utility>

namespace {

// The pixels per inch a design is drawn at: the off-screen viewer's.
constexpr double kDesignPixelsPerInch = 96;

// Only the direct children of root are searched, not deeper levels.
TGLCamera *FirstCamera(const TComponent &root) {
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto *camera = dynamic_cast<TGLCamera *>(root.Components(i)))
      return camera;
  return nullptr;
}

// Every picture file image in object and what it owns through its published properties.
void ForEachPictureFile(TPersistent &object, const std::function<void(TGLPicFileImage &)> &visit) {
  // The walk goes down through published object properties, collection items and owned components,
  // so it finds images at any depth under the root.
  if (auto *image = dynamic_cast<TGLPicFileImage *>(&object))
    visit(*image);
  TPropertyPublisher publisher;
  object.PublishProperties(publisher);
  for (const TPropertyInfo &property : publisher.Properties()) {
    if (property.Kind == TPropertyKind::pkObject && property.Object)
      ForEachPictureFile(*property.Object, visit);
    if (property.Kind == TPropertyKind::pkCollection && property.Collection)
      for (int i = 0; i < property.Collection->Count(); ++i)
        ForEachPictureFile(property.Collection->Items(i), visit);
  }
  if (auto *component = dynamic_cast<TComponent *>(&object))
    for (int i = 0; i < component->ComponentCount(); ++i)
      ForEachPictureFile(*component->Components(i), visit);
}

// A picture a title names is looked for beside the title first, then in the working folder
// (titles written for the program's folder name files/1.bmp from there); one in neither
// fails the load instead of the first frame.
void FindPictures(TComponent &root, const std::string &fileName) {
  // The parent of a bare name is empty, so folder / name is the name itself, and the first check
  // then tests the working folder.
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  ForEachPictureFile(root, [&](TGLPicFileImage &image) {
    const std::filesystem::path name = image.PictureFileName();
    if (name.empty())
      return;
    std::error_code error;
    // Only a relative name is tried beside the title; when found there it is rewritten to the
    // joined, normalised path.
    if (name.is_relative() && std::filesystem::is_regular_file(folder / name, error)) {
      image.SetPictureFileName((folder / name).lexically_normal().string());
      return;
    }
    // Passing error makes is_regular_file return false instead of throwing, so a path that cannot
    // be examined also ends in this title error.
    if (!std::filesystem::is_regular_file(name, error))
      throw ETitleError(fileName, {1, 1},
                        "the picture '" + name.string() + "' is neither beside the title nor in the working folder");
  });
}

} // namespace

TTitleView TitleView(const TComponent &root) {
  TTitleView view;
  if (const auto *titleRoot = dynamic_cast<const TTitleRoot *>(&root)) {
    view.Camera = titleRoot->Camera();
    view.BackgroundColor = titleRoot->BackgroundColor();
    view.DesignWidth = titleRoot->DesignWidth();
    view.DesignHeight = titleRoot->DesignHeight();
    view.Framing = titleRoot->Framing();
  }
  // A TTitleRoot without its own camera also falls back to the first camera among the children.
  if (!view.Camera)
    view.Camera = FirstCamera(root);
  return view;
}

TTitleFrustum TitleFrustum(const TGLCamera &camera, int width, int height, int designWidth, int designHeight,
                           TTitleFraming framing) {
  // The camera's projection at the design size, over the whole frame.
  const double dw = designWidth;
  const double dh = designHeight;
  const double dm = std::max(dw, dh);
  const bool perspective = camera.CameraStyle() == TGLCameraStyle::csPerspective;
  const double lens = perspective ? 0.5 : 50.0 / camera.FocalLength();
  // The longer side gets the whole lens and the shorter side a share of it: for a 1920x1080
  // perspective design, halfWidth = 0.5 and halfHeight = 0.28125.
  const double halfWidth = lens * dw / dm;
  const double halfHeight = lens * dh / dm;
  TTitleFrustum frustum;
  frustum.Near = static_cast<float>(camera.FocalLength() * 2.0 * kDesignPixelsPerInch / (25.4 * dm));
  frustum.Far = frustum.Near + camera.DepthOfView();
  // The output's pixels in design pixels: the design frame scaled to fit in it or to cover it.
  const double sx = width / dw;
  const double sy = height / dh;
  const double scale = framing == TTitleFraming::tfFill ? std::max(sx, sy) : std::min(sx, sy);
  const double x = halfWidth * (width / scale) / dw;
  const double y = halfHeight * (height / scale) / dh;
  frustum.Left = -x;
  frustum.Right = x;
  frustum.Bottom = -y;
  frustum.Top = y;
  return frustum;
}

TTitle LoadTitle(const std::string &fileName, std::span<const TFieldSetting> settings) {
  TTitle title = ReadTitleFile(fileName, settings);
  FindPictures(*title.Root, fileName);
  const TTitleView view = TitleView(*title.Root);
  if (!view.Camera)
    throw ETitleError(fileName, {1, 1}, "the title has no camera to look through (a TGLCamera in its stage)");
  if (!view.Camera->Scene())
    throw ETitleError(fileName, {1, 1}, "the title's camera '" + view.Camera->Name() + "' is not in a stage");
  for (const int side : {view.DesignWidth, view.DesignHeight})
    if (side < 1 || side > TTitleRoot::MaxDesignSide)
      throw ETitleError(fileName, {1, 1},
                        "DesignWidth and DesignHeight lie within 1.." + std::to_string(TTitleRoot::MaxDesignSide));
  return title;
}

TTitlePlayer::TTitlePlayer(TGLStageViewer &viewer) : m_Viewer(viewer) {
  // The hook points at this player, so the destructor must clear it.
  m_Viewer.BeforeRender = [this](TPersistent *) { Frame(); };
}

TTitlePlayer::~TTitlePlayer() {
  m_Viewer.BeforeRender = nullptr;
  m_Viewer.SetCamera(nullptr);
}

void TTitlePlayer::Show(TTitle title) {
  // The camera belongs to the old title's tree, so it is detached before the move assignment
  // destroys that tree.
  m_Viewer.SetCamera(nullptr);
  m_Title = std::move(title);
  m_View = TitleView(*m_Title.Root);
  m_Viewer.SetBackgroundColor(m_View.BackgroundColor);
  m_Viewer.SetCamera(m_View.Camera);
  // The new title takes up the time reached, so a title saved again goes on from where the old one
  // stood.
  Play(m_Playing);
}

void TTitlePlayer::Play(double playing) {
  m_Playing = playing;
  // Without a title only the time is kept; Show applies it later.
  if (HasTitle())
    m_Title.Animation.Apply(static_cast<float>(m_Clock.TitleTime(playing)));
}

void TTitlePlayer::Frame() {
  // With tfFollow, no title or no camera, the projection is left as the viewer set it.
  if (!HasTitle() || m_View.Framing == TTitleFraming::tfFollow || !m_View.Camera)
    return;
  const TTitleFrustum f = TitleFrustum(*m_View.Camera, m_Viewer.Width(), m_Viewer.Height(), m_View.DesignWidth,
                                       m_View.DesignHeight, m_View.Framing);
  GL.glMatrixMode(GL_PROJECTION);
  GL.glLoadIdentity();
  if (m_View.Camera->CameraStyle() == TGLCameraStyle::csPerspective)
    GL.glFrustum(f.Left, f.Right, f.Bottom, f.Top, f.Near, f.Far);
  else
    GL.glOrtho(f.Left, f.Right, f.Bottom, f.Top, f.Near, f.Far);
  // The projection is replaced and the matrix mode is set back to modelview.
  GL.glMatrixMode(GL_MODELVIEW);
}

TFieldSetting FieldSettingFromCommandLine(std::string_view argument) {
  TFieldSetting setting = ParseFieldSetting(argument);
  const std::string converted = Utf8ToCp1251(setting.Value);
  // ParseFieldSetting raises for a malformed argument; the round trip then finds any character
  // that Windows-1251 lost.
  const std::string back = Cp1251ToUtf8(converted);
  if (back != setting.Value) {
    // The first character that did not survive the trip.
    std::size_t at = 0;
    // at is the length of the shared prefix. end then runs over the UTF-8 continuation bytes
    // (10xxxxxx), so the message shows the whole character, such as all three bytes of '✓'.
    while (at < back.size() && at < setting.Value.size() && back[at] == setting.Value[at])
      ++at;
    std::size_t end = at + 1;
    while (end < setting.Value.size() && (static_cast<unsigned char>(setting.Value[end]) & 0xC0) == 0x80)
      ++end;
    throw EFieldSetting("--set " + setting.Name + ": '" + setting.Value.substr(at, end - at) +
                        "' is not a character of Windows-1251, the code page of titles' texts");
  }
  setting.Value = converted;
  return setting;
}

TFileWatch::TFileWatch(std::string fileName) : m_FileName(std::move(fileName)), m_Last(Stamp()) {}

TFileWatch::TStamp TFileWatch::Stamp() const {
  struct stat status {};
  // A failed stat gives the default stamp, whose Size of -1 Changed reads as a missing file.
  if (stat(m_FileName.c_str(), &status) != 0)
    return {};
  // The modification time is in nanoseconds; inode and device show a file replaced by a rename
  // even when its time and size match.
  return {static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec,
          static_cast<long long>(status.st_size), static_cast<long long>(status.st_ino),
          static_cast<long long>(status.st_dev)};
}

bool TFileWatch::Changed() {
  const TStamp now = Stamp();
  if (now == m_Last)
    return false;
  // The stamp of a missing file is stored too, so when the file comes back its new stamp differs
  // and counts as one change.
  m_Last = now;
  // A file that is gone (mid-replace) is no save yet.
  return now.Size >= 0;
}

// Feeds arbitrary text to the description reader and to the title reader.
//
// Whatever the description reader accepts must write back and read again to the same text;
// whatever it refuses must be refused with an exception, never a crash, a leak or an unbounded
// allocation. The sample classes, every engine class and the gallery's root are known. A
// gallery scene that is accepted is also drawn off-screen at a tiny size, as the gallery draws
// it, so that the geometry code sees what the reader let through; the engine's budgets keep
// each input to a bounded time and memory.
//
// Text with an animation section goes to the title reader too (a plain description is a still
// title, which the description's own round already covers). A title it accepts is played: a
// few frames across its time, drawn off-screen at a tiny size when it has a camera in a stage,
// otherwise only applied.
#include "animation/title_player.h"
#include "components/description.h"
#include "examples/gallery/gallery_scene.h"
#include "objects/engine_classes.h"
#include "scene/camera.h"
#include "scene/stage_viewer.h"
#include "tests/support/sample_classes.h"
#include "tests/support/xcollection_samples.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void ReadDescription(std::string_view text) {
  std::unique_ptr<TComponent> root;
  try {
    root = CreateFromDescription(text);
  } catch (const Exception &) {
    return;
  }
  const std::string written = WriteDescription(*root);
  std::unique_ptr<TComponent> again = CreateFromDescription(written);
  if (WriteDescription(*again) != written)
    std::abort();
  if (const auto *scene = dynamic_cast<TGalleryScene *>(root.get())) {
    TGLStageViewer *viewer = scene->Viewer();
    if (viewer && viewer->Camera()) {
      try {
        viewer->AttachOffscreen(8, 8);
        viewer->PaintFrame();
      } catch (const Exception &) {
      }
    }
  }
}

void PlayTitle(std::string_view text) {
  if (FindAnimationSection(text) == text.size())
    return;
  TTitle title;
  try {
    title = ReadTitle(text, "fuzz.title");
  } catch (const Exception &) {
    return;
  }
  const float duration = title.Animation.Duration();
  const float end = std::isfinite(duration) ? duration : 0.0f;
  const double times[] = {0, end / 2.0, end, end + 1.0};
  const TTitleView view = TitleView(*title.Root);
  if (!view.Camera || !view.Camera->Scene()) {
    for (const double t : times)
      title.Animation.Apply(static_cast<float>(t));
    return;
  }
  TComponent owner(nullptr);
  auto &viewer = *owner.CreateComponent<TGLStageViewer>();
  try {
    viewer.AttachOffscreen(8, 8);
    TTitlePlayer player(viewer);
    player.Show(std::move(title));
    for (const double t : times) {
      player.Play(t);
      viewer.PaintFrame();
    }
  } catch (const Exception &) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool registered =
      (RegisterSampleClasses(), RegisterXCollectionSamples(), RegisterGalleryClasses(), RegisterTitleClasses(), true);
  (void)registered;
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  ReadDescription(text);
  PlayTitle(text);
  return 0;
}

// Feeds arbitrary text to the description reader. Whatever it accepts must write back and read
// again to the same text; whatever it refuses must be refused with an exception, never a crash,
// a leak or an unbounded allocation. The sample classes, every engine class and the gallery's
// root are known. A gallery scene that is accepted is also drawn off-screen at a tiny size, as
// the gallery draws it, so that the geometry code sees what the reader let through; the
// engine's budgets keep each input to a bounded time and memory.
#include "components/description.h"
#include "examples/gallery/gallery_scene.h"
#include "objects/engine_classes.h"
#include "scene/stage_viewer.h"
#include "tests/support/sample_classes.h"
#include "tests/support/xcollection_samples.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool registered =
      (RegisterSampleClasses(), RegisterXCollectionSamples(), RegisterGalleryClasses(), true);
  (void)registered;
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  std::unique_ptr<TComponent> root;
  try {
    root = CreateFromDescription(text);
  } catch (const Exception &) {
    return 0;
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
  return 0;
}

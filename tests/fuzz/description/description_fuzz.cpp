// Feeds arbitrary text to the description reader. Whatever it accepts must write back and read
// again to the same text; whatever it refuses must be refused with an exception, never a crash,
// a leak or an unbounded allocation. The sample classes and every engine class are known.
#include "components/description.h"
#include "scene/engine_classes.h"
#include "tests/components/sample_classes.h"
#include "tests/geometry/xcollection_samples.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool registered = (RegisterSampleClasses(), RegisterXCollectionSamples(), RegisterEngineClasses(), true);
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
  return 0;
}

/*
 * Compares rendered pictures with expected ones for tests. GL pixel buffers and bitmaps are first
 * converted to top-row-first RGB TImage. CompareImages measures per-channel differences, and
 * ImagesMatch turns them into a gtest result, writing the actual picture and a difference picture
 * on failure. MatchesReference and MatchesImage only build source and build-tree folder paths
 * before delegating. When the update variable is "1", MatchesReferenceFile writes the references
 * instead of comparing against them.
 */
#include "tests/support/image_compare.h"

#include "pictures/bitmap.h"
#include "pictures/picture_codec.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

bool UpdatingReferences() {
  // Only the exact value "1" switches to updating. If the variable is unset or holds any other
  // value, pictures are compared.
  const char *update = std::getenv("TITLEFLY_UPDATE_REFERENCES");
  return update && std::string(update) == "1";
}

// Each pixel shows its worst channel difference times 4, capped at 255 (10 gives 40, and 70 or
// more gives 255). Pixels beyond outlier are pure red. Both pictures must be of one size.
TImage DifferencePicture(const TImage &actual, const TImage &expected, int outlier) {
  TImage picture{actual.Width, actual.Height, std::vector<std::uint8_t>(actual.Rgb.size())};
  for (std::size_t i = 0; i < actual.Rgb.size(); i += 3) {
    int worst = 0;
    for (std::size_t c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(int(actual.Rgb[i + c]) - int(expected.Rgb[i + c])));
    const auto grey = static_cast<std::uint8_t>(std::min(255, worst * 4));
    const bool far = worst > outlier;
    picture.Rgb[i] = far ? 255 : grey;
    picture.Rgb[i + 1] = far ? 0 : grey;
    picture.Rgb[i + 2] = far ? 0 : grey;
  }
  return picture;
}

std::string Join(const std::string &dir, const std::string &leaf) {
  return (std::filesystem::path(dir) / leaf).string();
}

} // namespace

// Reads source rows from height - 1 down to 0, so for a height of 2, output row 0 is source row 1.
// Byte 3, alpha, is skipped.
TImage ImageFromGLPixels(const std::vector<std::uint8_t> &rgba, int width, int height) {
  TImage image{width, height, {}};
  image.Rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        image.Rgb.push_back(rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c]);
  return image;
}

// Channels are read from 2 down to 0 to turn B, G, R into R, G, B. A step of 4 skips alpha in
// 32-bit bitmaps.
TImage ImageFromBitmap(const TBitmap &bitmap) {
  TImage image{bitmap.Width(), bitmap.Height(), {}};
  const int step = bitmap.BytesPerPixel();
  image.Rgb.reserve(static_cast<std::size_t>(image.Width) * image.Height * 3);
  for (int row = 0; row < image.Height; ++row)
    for (int x = 0; x < image.Width; ++x)
      for (int c = 2; c >= 0; --c)
        image.Rgb.push_back(bitmap.ScanLine(row)[x * step + c]);
  return image;
}

// A pixel counts as an outlier by its worst channel. Because of the strict comparison, ties keep
// the first pixel in row order.
TImageDifference CompareImages(const TImage &actual, const TImage &expected, int outlier) {
  TImageDifference d;
  double total = 0;
  for (int y = 0; y < actual.Height; ++y)
    for (int x = 0; x < actual.Width; ++x) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) {
        const int channel = std::abs(int(actual.At(x, y)[c]) - int(expected.At(x, y)[c]));
        total += channel;
        worst = std::max(worst, channel);
      }
      d.Outliers += worst > outlier;
      if (worst > d.Maximum) {
        d.Maximum = worst;
        d.WorstX = x;
        d.WorstY = y;
      }
    }
  // Mean is per channel, since it divides by Rgb.size() and not by the pixel count. An empty image
  // leaves Mean at 0 and avoids a division by zero.
  if (!actual.Rgb.empty())
    d.Mean = total / static_cast<double>(actual.Rgb.size());
  return d;
}

::testing::AssertionResult ImagesMatch(const TImage &actual, const TImage &expected, const TImageThresholds &limits,
                                       const std::string &artefactDir, const std::string &name) {
  const std::string actualFile = Join(artefactDir, name + ".actual.png");
  // On a size mismatch only the actual picture is written, since CompareImages needs pictures of
  // one size.
  if (actual.Width != expected.Width || actual.Height != expected.Height) {
    WritePng(actual, actualFile);
    return ::testing::AssertionFailure() << name << " is " << actual.Width << "x" << actual.Height << ", expected "
                                         << expected.Width << "x" << expected.Height << "; this run's is "
                                         << actualFile;
  }
  const TImageDifference d = CompareImages(actual, expected, limits.Outlier);
  std::ostringstream off;
  // Each threshold that is exceeded adds its own clause, so a failure can name all three.
  if (d.Maximum > limits.Maximum)
    off << " a channel differs by " << d.Maximum << " at (" << d.WorstX << ", " << d.WorstY << "), more than "
        << limits.Maximum << ";";
  if (d.Mean > limits.Mean)
    off << " the mean difference is " << d.Mean << ", more than " << limits.Mean << ";";
  if (d.Outliers > limits.Outliers)
    off << " " << d.Outliers << " pixels differ by more than " << limits.Outlier << ", more than " << limits.Outliers
        << " may;";
  // If no clause was added, every threshold held and nothing is written.
  if (off.str().empty())
    return ::testing::AssertionSuccess();
  const std::string differenceFile = Join(artefactDir, name + ".difference.png");
  WritePng(actual, actualFile);
  WritePng(DifferencePicture(actual, expected, limits.Outlier), differenceFile);
  return ::testing::AssertionFailure() << name << ":" << off.str() << " see " << actualFile << " and "
                                       << differenceFile;
}

::testing::AssertionResult MatchesReferenceFile(const TImage &actual, const std::string &referenceDir,
                                                const std::string &artefactDir, const std::string &name,
                                                const TImageThresholds &limits) {
  const std::string reference = Join(referenceDir, name + ".png");
  if (UpdatingReferences()) {
    // Overwrites the reference and passes without comparing anything.
    WritePng(actual, reference);
    std::cout << "wrote " << reference << "\n";
    return ::testing::AssertionSuccess();
  }
  const TImage expected = ReadPng(reference);
  // ReadPng returns an empty image for a missing or empty file, which is reported as a missing
  // reference.
  if (expected.Rgb.empty()) {
    const std::string actualFile = Join(artefactDir, name + ".actual.png");
    WritePng(actual, actualFile);
    return ::testing::AssertionFailure() << "no reference " << reference << "; this run's picture is " << actualFile
                                         << " (TITLEFLY_UPDATE_REFERENCES=1 writes the references)";
  }
  // The reference path is appended to whatever ImagesMatch reports.
  return ImagesMatch(actual, expected, limits, artefactDir, name) << " (reference " << reference << ")";
}

::testing::AssertionResult MatchesImage(const TImage &actual, const TImage &expected, const std::string &folder,
                                        const std::string &name, const TImageThresholds &limits) {
  return ImagesMatch(actual, expected, limits, std::string(TITLEFLY_BINARY_DIR) + "/tests/" + folder, name);
}

::testing::AssertionResult MatchesReference(const TImage &actual, const std::string &folder, const std::string &name,
                                            const TImageThresholds &limits) {
  return MatchesReferenceFile(actual, std::string(TITLEFLY_SOURCE_DIR) + "/tests/" + folder + "/references",
                              std::string(TITLEFLY_BINARY_DIR) + "/tests/" + folder, name, limits);
}

void KeepPicture(const TImage &image, const std::string &folder, const std::string &name) {
  WritePng(image, std::string(TITLEFLY_BINARY_DIR) + "/tests/" + folder + "/" + name + ".png");
}

TImage ReadPng(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file. A missing file gives an empty vector and so an empty image.
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  if (file.empty())
    return {};
  TDecodedPicture picture = DecodePicture(file.data(), file.size(), TGraphicFormat::gfPng, path);
  TImage image{picture.Width, picture.Height, {}};
  // Three-channel pixels are taken as they are. Otherwise four channels per pixel are assumed and
  // each alpha byte is dropped.
  if (picture.Channels == 3) {
    image.Rgb = std::move(picture.Pixels);
    return image;
  }
  for (std::size_t i = 0; i < picture.Pixels.size(); i += 4)
    image.Rgb.insert(image.Rgb.end(), picture.Pixels.begin() + i, picture.Pixels.begin() + i + 3);
  return image;
}

void WritePng(const TImage &image, const std::string &path) {
  // Creates the missing folders first, so artefact paths in a new build tree can be written.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::vector<std::uint8_t> png =
      EncodePicture(image.Rgb.data(), image.Width, image.Height, 3, TGraphicFormat::gfPng, path);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(png.data()), std::ssize(png));
}

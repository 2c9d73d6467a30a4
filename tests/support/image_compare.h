// Pictures compared with a tolerance, and with the reference pictures the tests keep.
//
// A test folder keeps its pictures in <folder>/references/<name>.png. When a picture does not
// match, <name>.actual.png (this run's picture) and <name>.difference.png (outliers red, other
// differences in grey, four times as bright as they are) are written to tests/<folder>/ of the
// build folder. TITLEFLY_UPDATE_REFERENCES=1 writes this run's pictures over the references.
//
// Three thresholds: no channel may differ by more than Maximum; the mean difference of all
// channels may be at most Mean; a pixel with a channel further off than Outlier is an outlier,
// and at most Outliers of them may be (the edges where rasterisers round differently). The
// defaults ask for the same picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class TBitmap;

// R, G, B, top row first, rows without padding.
struct TImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;

  const std::uint8_t *At(int x, int y) const { return &Rgb[(static_cast<std::size_t>(y) * Width + x) * 3]; }
};

// glReadPixels' RGBA, bottom row first.
TImage ImageFromGLPixels(const std::vector<std::uint8_t> &rgba, int width, int height);
// A 24- or 32-bit bitmap (B, G, R[, A], top row first).
TImage ImageFromBitmap(const TBitmap &bitmap);

struct TImageThresholds {
  int Maximum = 255;
  double Mean = 255;
  int Outlier = 0;
  int Outliers = 0;
};

struct TImageDifference {
  int Maximum = 0;
  double Mean = 0;
  int Outliers = 0;
  // The first pixel whose difference is Maximum.
  int WorstX = 0;
  int WorstY = 0;
};

// The pictures must be of one size.
TImageDifference CompareImages(const TImage &actual, const TImage &expected, int outlier);

// Success, or what is off and by how much; the artefacts are written on failure under name.
::testing::AssertionResult ImagesMatch(const TImage &actual, const TImage &expected, const TImageThresholds &limits,
                                       const std::string &artefactDir, const std::string &name);

// The same against <referenceDir>/<name>.png, or the update described above.
::testing::AssertionResult MatchesReferenceFile(const TImage &actual, const std::string &referenceDir,
                                                const std::string &artefactDir, const std::string &name,
                                                const TImageThresholds &limits);

// The same with the artefacts in tests/<folder>/ of the build tree.
::testing::AssertionResult MatchesImage(const TImage &actual, const TImage &expected, const std::string &folder,
                                        const std::string &name, const TImageThresholds &limits);

// tests/<folder>/references/<name>.png of the source tree; artefacts in tests/<folder>/ of the
// build tree.
::testing::AssertionResult MatchesReference(const TImage &actual, const std::string &folder, const std::string &name,
                                            const TImageThresholds &limits);

// A picture kept for a look when a check fails: tests/<folder>/<name>.png of the build tree.
void KeepPicture(const TImage &image, const std::string &folder, const std::string &name);

TImage ReadPng(const std::string &path);
void WritePng(const TImage &image, const std::string &path);

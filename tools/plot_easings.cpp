// Plots every easing curve of titles to one PNG for docs/titles.md:
//   plot_easings docs/titles_easings.png
// Six columns, six rows of 110-pixel cells. Row 1: ease-in, ease-out, ease-in-out, hold,
// linear, ease. Rows 2 to 6: two families a row (sine, quad; cubic, quart; quint, expo; circ,
// back; elastic, bounce), each as in, out, in-out. Each cell spans t 0..1 across and the share
// −0.5..1.5 upwards, with grey lines at 0 and 1, so overshoot stays in view.
#include "animation/easing.h"
#include "pictures/picture_codec.h"
#include "platform/file_path.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Cell = 110;
constexpr int Columns = 6;
constexpr int Rows = 6;
constexpr int Width = Cell * Columns;
constexpr int Height = Cell * Rows;

struct TCanvas {
  std::vector<uint8_t> Pixels = std::vector<uint8_t>(static_cast<std::size_t>(Width) * Height * 3, 255);
  void Plot(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= Width || y >= Height)
      return;
    uint8_t *p = &Pixels[(static_cast<std::size_t>(y) * Width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

void DrawCell(TCanvas &canvas, int column, int row, const std::string &name) {
  TEasing easing;
  if (!EasingFromName(name, easing))
    return;
  const int left = column * Cell + 5, top = row * Cell + 5, size = Cell - 10;
  auto yOf = [&](float share) { return top + static_cast<int>((1.5f - share) / 2 * static_cast<float>(size)); };
  for (int x = 0; x < size; ++x) {
    canvas.Plot(left + x, yOf(0), 190, 190, 190);
    canvas.Plot(left + x, yOf(1), 190, 190, 190);
  }
  for (int y = 0; y < size; ++y) {
    canvas.Plot(left, top + y, 225, 225, 225);
    canvas.Plot(left + size - 1, top + y, 225, 225, 225);
  }
  constexpr int samples = 800;
  for (int i = 0; i <= samples; ++i) {
    const float t = static_cast<float>(i) / samples;
    const int x = left + static_cast<int>(t * static_cast<float>(size - 1));
    const int y = yOf(EaseProgress(easing, t));
    for (int d = 0; d < 2; ++d)
      canvas.Plot(x, y + d, 20, 60, 160);
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  TCanvas canvas;
  const char *first[] = {"ease-in", "ease-out", "ease-in-out", "hold", "linear", "ease"};
  for (int c = 0; c < Columns; ++c)
    DrawCell(canvas, c, 0, first[c]);
  const char *families[] = {"sine", "quad", "cubic", "quart", "quint", "expo", "circ", "back", "elastic", "bounce"};
  const char *modes[] = {"-in", "-out", "-in-out"};
  for (int f = 0; f < 10; ++f)
    for (int m = 0; m < 3; ++m)
      DrawCell(canvas, (f % 2) * 3 + m, 1 + f / 2, std::string(families[f]) + modes[m]);
  try {
    WriteFileBytes(argv[1], EncodePicture(canvas.Pixels.data(), Width, Height, 3, TGraphicFormat::gfPng, argv[1]));
  } catch (const Exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

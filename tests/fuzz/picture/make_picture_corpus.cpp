// Writes the seed files of the picture fuzz corpus: make_picture_corpus <folder>. Each seed
// is one format byte followed by a small file, well formed or broken in one known way.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pictures/bitmap.h"
#include "tests/support/picture_samples.h"

namespace {

// Puts the format byte in front of the file, which is where the picture fuzz entry reads the
// format (data[0] % 5).
TBytes Seed(TGraphicFormat format, TBytes file) {
  file.insert(file.begin(), static_cast<uint8_t>(format));
  return file;
}

TBytes Cut(TBytes bytes, size_t keep) {
  // Keeps at most keep bytes. A keep at or past the size leaves the bytes unchanged.
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

// Fills a 6 × 5 bitmap from SampleColor, writing bytes in B, G, R order with alpha only for
// 32-bit, then encodes it with the bitmap's own writer for the given format.
TBytes Encoded(TGraphicFormat format, TPixelFormat pixelFormat) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pixelFormat);
  bitmap.SetSize(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const TSampleColor c = SampleColor(x, y);
      uint8_t *p = bitmap.ScanLine(y) + x * bitmap.BytesPerPixel();
      p[0] = c.B, p[1] = c.G, p[2] = c.R;
      if (pixelFormat == TPixelFormat::pf32bit)
        p[3] = c.A;
    }
  return bitmap.SaveToMemory(format, "seed");
}

} // namespace

int main(int argc, char **argv) {
  // Without exactly one folder argument, the program prints its usage and exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_picture_corpus <folder>\n");
    return 2;
  }
  using enum TGraphicFormat;
  const TBytes bmp24 = MakeBmp(5, 3, 24, false);
  const TBytes png = Encoded(gfPng, TPixelFormat::pf32bit);
  const TBytes jpeg = Encoded(gfJpeg, TPixelFormat::pf24bit);
  // Keeps only the first 54 bytes of the 24-bit file, then sets two 32-bit little-endian fields at
  // offsets 18 and 22 to 100000.
  TBytes hugeBmp = Cut(bmp24, 54);
  PutLe32(hugeBmp, 18, 100000);
  PutLe32(hugeBmp, 22, 100000);
  TBytes rleBmp = MakeBmp(4, 4, 8, false);
  // Writes 1 into the 32-bit little-endian field at offset 30 of an 8-bit file.
  PutLe32(rleBmp, 30, 1);
  TBytes hugePng = png;
  // The PNG change is written big-endian, at offset 16 of the encoded file.
  PutBe32(hugePng, 16, 100000);

  // Files that once broke a decoder or the harness, each refused now.
  TBytes shortPalette = MakeBmp(5, 3, 8, false);
  PutLe32(shortPalette, 46, 4);
  TBytes offsetInHeader = MakeBmp(5, 3, 24, false);
  PutLe32(offsetInHeader, 10, 20);
  TBytes tooWideForATexture = MakeBmp(4, 4, 24, false);
  PutLe32(tooWideForATexture, 18, 8191);
  PutLe32(tooWideForATexture, 22, 8193);
  TBytes hugeHuffmanTable = MakeProgressiveJpeg(1);
  // Overwrites 16 bytes, starting 5 bytes past the 0xC4 marker, with 0xFF.
  std::fill_n(hugeHuffmanTable.begin() + FindMarker(hugeHuffmanTable, 0xC4) + 5, 16, 0xFF);
  TBytes missingQuantization = MakeProgressiveJpeg(1);
  // Sets the byte 12 bytes past the 0xC2 marker to 1.
  missingQuantization[FindMarker(missingQuantization, 0xC2) + 12] = 1;

  // Each name becomes a file name in the folder. The "bad_" seeds are truncated, empty, altered or
  // not a picture at all.
  const std::vector<std::pair<std::string, TBytes>> seeds{
      {"found_bmp_short_palette", Seed(gfBmp, shortPalette)},
      {"found_bmp_offset_in_header", Seed(gfBmp, offsetInHeader)},
      {"found_bmp_os2_without_palette", Seed(gfBmp, MakeOs2BmpWithoutPalette())},
      {"found_bmp_too_wide_for_a_texture", Seed(gfBmp, tooWideForATexture)},
      {"found_jpeg_huffman_counts", Seed(gfJpeg, hugeHuffmanTable)},
      {"found_jpeg_undefined_quantization", Seed(gfJpeg, missingQuantization)},
      {"found_jpeg_many_scans", Seed(gfJpeg, MakeProgressiveJpeg(300))},
      {"found_png_index_past_palette", Seed(gfPng, MakePng(3, 1, 3, 8, {0, 1, 2}, false, {10, 20, 30, 40, 50, 60}))},
      {"found_gif_index_past_palette", Seed(gfGif, MakeGif(5, 3, 2))},
      {"found_tga_run_past_the_end", Seed(gfTga, MakeTgaRunPastTheEnd())},
      {"found_tga_index_outside_the_map", Seed(gfTga, MakeTgaIndexOutsideTheMap())},
      {"png_interlaced_16bit", Seed(gfPng, MakePng(5, 3, 6, 16, SampleRgba16(5, 3), true))},
      {"png_indexed", Seed(gfPng, MakePng(5, 3, 3, 8, SampleIndices(5, 3), false, SamplePalette(5, 3)))},
      {"bmp8_bottom_up", Seed(gfBmp, MakeBmp(5, 3, 8, false))},
      {"bmp8_top_down", Seed(gfBmp, MakeBmp(5, 3, 8, true))},
      {"bmp24_bottom_up", Seed(gfBmp, bmp24)},
      {"bmp24_top_down", Seed(gfBmp, MakeBmp(5, 3, 24, true))},
      {"bmp32", Seed(gfBmp, MakeBmp(5, 3, 32, false))},
      {"bmp32_written", Seed(gfBmp, Encoded(gfBmp, TPixelFormat::pf32bit))},
      {"png_rgba", Seed(gfPng, png)},
      {"png_rgb", Seed(gfPng, Encoded(gfPng, TPixelFormat::pf24bit))},
      {"jpeg", Seed(gfJpeg, jpeg)},
      {"tga24", Seed(gfTga, MakeTga(5, 3, 24))},
      {"tga32", Seed(gfTga, MakeTga(5, 3, 32))},
      {"tga_rle_written", Seed(gfTga, Encoded(gfTga, TPixelFormat::pf32bit))},
      {"gif", Seed(gfGif, MakeGif(5, 3))},
      {"bad_empty_bmp", Seed(gfBmp, {})},
      {"bad_truncated_bmp", Seed(gfBmp, Cut(bmp24, bmp24.size() - 1))},
      {"bad_huge_bmp", Seed(gfBmp, hugeBmp)},
      {"bad_rle_bmp", Seed(gfBmp, rleBmp)},
      {"bad_huge_png", Seed(gfPng, hugePng)},
      {"bad_truncated_png", Seed(gfPng, Cut(png, png.size() / 2))},
      {"bad_truncated_jpeg", Seed(gfJpeg, Cut(jpeg, jpeg.size() / 2))},
      {"bad_truncated_gif", Seed(gfGif, Cut(MakeGif(5, 3), 800))},
      {"bad_text_bmp", Seed(gfBmp, {'h', 'e', 'l', 'l', 'o'})},
  };
  // Writes every seed to <folder>/<name>. A name that repeats would overwrite the earlier file.
  for (const auto &[name, bytes] : seeds)
    WriteBytes(std::string(argv[1]) + "/" + name, bytes);
  return 0;
}

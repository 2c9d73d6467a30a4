// GIF through giflib: the first frame, on a canvas the size of the logical screen.
//
// The records are read one by one rather than slurped, so that frames after the first are
// never decoded or stored. Canvas pixels outside the frame, and pixels of the frame's
// transparent colour, are transparent black.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "pictures/picture_decoders.h"

namespace {

// LZW codes are at most 12 bits and stand for at most 4096 pixels each; the logical screen,
// which is all we allocate, gets the same allowance.
constexpr int64_t MaxGifPixelsPerByte = 16384;

struct TGifSource {
  std::span<const uint8_t> File;
  size_t Position = 0;
};

int ReadBytes(GifFileType *gif, GifByteType *out, int count) {
  auto &source = *static_cast<TGifSource *>(gif->UserData);
  const size_t available = std::min(static_cast<size_t>(count), source.File.size() - source.Position);
  std::memcpy(out, source.File.data() + source.Position, available);
  source.Position += available;
  return static_cast<int>(available);
}

struct TGifCloser {
  void operator()(GifFileType *gif) const { DGifCloseFile(gif, nullptr); }
};
using TGifHandle = std::unique_ptr<GifFileType, TGifCloser>;

class TGifReader {
public:
  TGifReader(std::span<const uint8_t> file, const std::string &fileName) : m_FileName(fileName) {
    m_Source.File = file;
  }

  TDecodedPicture Read() {
    int error = D_GIF_SUCCEEDED;
    m_Gif.reset(DGifOpen(&m_Source, ReadBytes, &error));
    if (!m_Gif)
      Fail(error);
    const int width = m_Gif->SWidth, height = m_Gif->SHeight;
    CheckPictureSize(m_FileName, width, height);
    CheckPixelsPerByte(m_FileName, width, height, m_Source.File.size(), MaxGifPixelsPerByte);

    int transparent = -1;
    while (true) {
      GifRecordType record = UNDEFINED_RECORD_TYPE;
      Check(DGifGetRecordType(m_Gif.get(), &record));
      if (record == TERMINATE_RECORD_TYPE)
        FailPicture(m_FileName, "the GIF file holds no picture");
      if (record == EXTENSION_RECORD_TYPE) {
        transparent = SkipExtension(transparent);
        continue;
      }
      if (record != IMAGE_DESC_RECORD_TYPE)
        FailPicture(m_FileName, "the GIF blocks are damaged");
      Check(DGifGetImageDesc(m_Gif.get()));
      return ReadFrame(width, height, transparent);
    }
  }

private:
  void Check(int result) const {
    if (result == GIF_ERROR)
      Fail(m_Gif->Error);
  }

  [[noreturn]] void Fail(int error) const {
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM)
      throw std::bad_alloc();
    if (error == D_GIF_ERR_READ_FAILED)
      FailPicture(m_FileName, "the GIF file is truncated");
    if (error == D_GIF_ERR_NOT_GIF_FILE)
      FailPicture(m_FileName, "the file is not a GIF picture");
    const char *reason = GifErrorString(error);
    FailPicture(m_FileName, std::string("the GIF data is damaged (") + (reason ? reason : "unknown error") + ")");
  }

  // Skips one extension; a graphic control extension gives the transparent colour of the
  // frame that follows it.
  int SkipExtension(int transparent) {
    int code = 0;
    GifByteType *block = nullptr;
    Check(DGifGetExtension(m_Gif.get(), &code, &block));
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
      transparent = (block[1] & 1) ? block[4] : -1;
    while (block) // block[0] is the length of the sub-block that follows it
      Check(DGifGetExtensionNext(m_Gif.get(), &block));
    return transparent;
  }

  TDecodedPicture ReadFrame(int width, int height, int transparent) {
    const GifImageDesc &frame = m_Gif->Image;
    if (frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0 ||
        int64_t(frame.Left) + frame.Width > width || int64_t(frame.Top) + frame.Height > height)
      FailPicture(m_FileName, "the frame lies outside the picture");
    const ColorMapObject *palette = frame.ColorMap ? frame.ColorMap : m_Gif->SColorMap;
    if (!palette)
      FailPicture(m_FileName, "the GIF file has no palette");

    TDecodedPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Channels = 4;
    picture.Pixels.assign(size_t(width) * size_t(height) * 4, 0);
    std::vector<GifPixelType> line(frame.Width);
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1.
    static constexpr int passStart[] = {0, 4, 2, 1}, passStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int step = frame.Interlace ? passStep[pass] : 1;
      for (int row = frame.Interlace ? passStart[pass] : 0; row < frame.Height; row += step) {
        Check(DGifGetLine(m_Gif.get(), line.data(), frame.Width));
        uint8_t *out = picture.Pixels.data() + ((size_t(frame.Top) + row) * width + frame.Left) * 4;
        for (const GifPixelType index : line) {
          if (index >= palette->ColorCount)
            FailPicture(m_FileName, "a pixel's colour index " + std::to_string(index) + " is past the palette of " +
                                        std::to_string(palette->ColorCount) + " colours");
          if (index != transparent) {
            const GifColorType &color = palette->Colors[index];
            out[0] = color.Red, out[1] = color.Green, out[2] = color.Blue, out[3] = 255;
          }
          out += 4;
        }
      }
    }
    return picture;
  }

  const std::string &m_FileName;
  TGifSource m_Source;
  TGifHandle m_Gif;
};

} // namespace

TDecodedPicture DecodeGif(std::span<const uint8_t> file, const std::string &fileName) {
  if (file.size() < 6 || (std::memcmp(file.data(), "GIF87a", 6) != 0 && std::memcmp(file.data(), "GIF89a", 6) != 0))
    FailPicture(fileName, "the file is not a GIF picture");
  return TGifReader(file, fileName).Read();
}

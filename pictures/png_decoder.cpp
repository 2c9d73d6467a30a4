// PNG through libpng.
//
// libpng reports errors by longjmp. The functions that call into it therefore hold nothing
// with a destructor between their setjmp and the library calls: the pixel buffer and the row
// pointers are made by the caller, between two such functions.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "pictures/picture_decoders.h"

namespace {

// Deflate cannot expand a byte to more than about 1032, and a 1-bit row holds 8 pixels a
// byte; every real PNG stays under this.
constexpr int64_t MaxPngPixelsPerByte = 16384;
// Ancillary chunks are skipped, so no chunk needs more than the palette or transparency.
constexpr png_alloc_size_t MaxPngChunkAllocation = 1 << 20;
constexpr png_uint_32 MaxPngChunksKept = 64;

// What the callbacks share with the decoder: the file, the read position and the reason of
// the first failure.
struct TPngSource {
  std::span<const uint8_t> File;
  size_t Position = 0;
  bool OutOfMemory = false;
  bool Truncated = false;
  char Reason[256] = {};
};

TPngSource &SourceOf(png_structp png) { return *static_cast<TPngSource *>(png_get_error_ptr(png)); }

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  TPngSource &source = *static_cast<TPngSource *>(png_get_io_ptr(png));
  if (count > source.File.size() - source.Position) {
    source.Truncated = true;
    png_error(png, "the file ends early");
  }
  std::memcpy(out, source.File.data() + source.Position, count);
  source.Position += count;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  TPngSource &source = SourceOf(png);
  if (source.Reason[0] == '\0')
    std::strncat(source.Reason, message, sizeof source.Reason - 1);
  png_longjmp(png, 1);
}

// Warnings concern ancillary data only (a bad CRC on a skipped chunk, for example).
void OnWarning(png_structp, png_const_charp) {}

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  png_voidp memory = std::malloc(size);
  if (!memory)
    SourceOf(png).OutOfMemory = true;
  return memory;
}

void Release(png_structp, png_voidp memory) { std::free(memory); }

struct THeader {
  png_uint_32 Width = 0;
  png_uint_32 Height = 0;
  int Channels = 0;
  bool Indexed = false;
};

// Reads up to the first image data and sets the transforms that give 8-bit R, G, B(, A).
bool ReadHeader(png_structp png, png_infop info, THeader &header) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
  png_set_chunk_malloc_max(png, MaxPngChunkAllocation);
  png_set_chunk_cache_max(png, MaxPngChunksKept);
  // Only the chunks that make pixels are read; text, profiles and the rest are skipped
  // unread, so that no compressed side data is ever inflated.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_benign_errors(png, 0);
  png_read_info(png, info);
  // libpng would give an index past the palette as black; palette pictures are read as
  // indices, one a byte, and looked up here.
  header.Indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (header.Indexed) {
    png_set_packing(png);
  } else {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  header.Width = png_get_image_width(png, info);
  header.Height = png_get_image_height(png, info);
  header.Channels = png_get_channels(png, info);
  return true;
}

// Reads every row, then the chunks after them up to IEND.
bool ReadImage(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

class TPngReader {
public:
  TPngReader(std::span<const uint8_t> file, const std::string &fileName) : m_FileName(fileName) {
    m_Source.File = file;
    m_Png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &m_Source, OnError, OnWarning, &m_Source, Allocate, Release);
    if (m_Png)
      m_Info = png_create_info_struct(m_Png);
    if (!m_Png || !m_Info)
      throw std::bad_alloc();
    png_set_read_fn(m_Png, &m_Source, ReadBytes);
  }
  ~TPngReader() { png_destroy_read_struct(&m_Png, &m_Info, nullptr); }
  TPngReader(const TPngReader &) = delete;
  TPngReader &operator=(const TPngReader &) = delete;

  TDecodedPicture Read() {
    THeader header;
    if (!ReadHeader(m_Png, m_Info, header))
      Fail();
    if (header.Channels != (header.Indexed ? 1 : 3) && header.Channels != 4)
      FailPicture(m_FileName, "unexpected PNG pixel layout of " + std::to_string(header.Channels) + " channels");

    TDecodedPicture picture;
    picture.Width = static_cast<int>(header.Width);
    picture.Height = static_cast<int>(header.Height);
    picture.Channels = header.Channels;
    std::vector<uint8_t> samples(size_t(header.Width) * header.Height * header.Channels);
    std::vector<png_bytep> rows(header.Height);
    for (size_t row = 0; row < rows.size(); ++row)
      rows[row] = samples.data() + row * header.Width * header.Channels;
    if (!ReadImage(m_Png, m_Info, rows.data()))
      Fail();
    if (header.Indexed)
      LookUpPalette(picture, samples);
    else
      picture.Pixels = std::move(samples);
    return picture;
  }

private:
  // Turns indices into R, G, B and, with a tRNS chunk, A.
  void LookUpPalette(TDecodedPicture &picture, const std::vector<uint8_t> &indices) const {
    png_colorp palette = nullptr;
    int colors = 0;
    png_get_PLTE(m_Png, m_Info, &palette, &colors);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_get_tRNS(m_Png, m_Info, &alphas, &alphaCount, nullptr);
    picture.Channels = alphaCount > 0 ? 4 : 3;
    picture.Pixels.resize(indices.size() * picture.Channels);
    uint8_t *out = picture.Pixels.data();
    for (const uint8_t index : indices) {
      if (index >= colors)
        FailPicture(m_FileName, "a pixel's colour index " + std::to_string(index) + " is past the palette of " +
                                    std::to_string(colors) + " colours");
      out[0] = palette[index].red, out[1] = palette[index].green, out[2] = palette[index].blue;
      if (picture.Channels == 4)
        out[3] = index < alphaCount ? alphas[index] : 255;
      out += picture.Channels;
    }
  }

  [[noreturn]] void Fail() const {
    if (m_Source.OutOfMemory)
      throw std::bad_alloc();
    if (m_Source.Truncated)
      FailPicture(m_FileName, "the PNG file is truncated");
    FailPicture(m_FileName, std::string("the PNG data is damaged (") + m_Source.Reason + ")");
  }

  const std::string &m_FileName;
  TPngSource m_Source;
  png_structp m_Png = nullptr;
  png_infop m_Info = nullptr;
};

uint32_t ReadBe32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

} // namespace

TDecodedPicture DecodePng(std::span<const uint8_t> file, const std::string &fileName) {
  if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0)
    FailPicture(fileName, "the file is not a PNG picture");
  // The header chunk comes first (length, "IHDR", width, height), so the size is checked
  // against our limits before libpng sizes anything by it; libpng's own limits stay set as
  // a second line.
  if (file.size() < 24 || std::memcmp(file.data() + 12, "IHDR", 4) != 0)
    FailPicture(fileName, "the PNG header is missing");
  const uint32_t width = ReadBe32(file.data() + 16), height = ReadBe32(file.data() + 20);
  CheckPictureSize(fileName, width, height);
  CheckPixelsPerByte(fileName, width, height, file.size(), MaxPngPixelsPerByte);
  return TPngReader(file, fileName).Read();
}

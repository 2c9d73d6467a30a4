// JPEG through libjpeg-turbo.
//
// libjpeg reports errors by longjmp, so the functions that call into it hold nothing with a
// destructor between their setjmp and the library calls; the pixel buffer is made by the
// caller. Warnings about damaged data end the read as errors do: the library would go on
// with grey blocks in place of what the file lost.
#include <cstdio> // jpeglib.h needs FILE
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "pictures/picture_decoders.h"

namespace {

// Huffman-coded data needs at least one bit for every 8 x 8 block it holds, so real files
// stay far below this; arithmetic coding of an even picture may come near it.
constexpr int64_t MaxJpegPixelsPerByte = 2048;
// A scan may cover the whole picture while its data, a run of empty blocks, takes a few
// bytes: the number of scans bounds the work per pixel. Progressive encoders write about
// ten, and no standard scan script comes near this.
constexpr int MaxJpegScans = 100;
// Progressive pictures keep every coefficient while their scans come in: two bytes a
// coefficient, so up to 6 bytes a pixel.
constexpr long MaxJpegMemory = 512L << 20;

struct TJpegError {
  jpeg_error_mgr Manager{};
  jmp_buf Jump{};
  bool OutOfMemory = false;
  bool Truncated = false;
  char Reason[JMSG_LENGTH_MAX] = {};
};

TJpegError &ErrorOf(j_common_ptr info) { return *reinterpret_cast<TJpegError *>(info->err); }

[[noreturn]] void Abort(j_common_ptr info) {
  TJpegError &error = ErrorOf(info);
  const int code = error.Manager.msg_code;
  error.OutOfMemory = code == JERR_OUT_OF_MEMORY;
  error.Truncated = code == JWRN_JPEG_EOF;
  if (error.Reason[0] == '\0')
    error.Manager.format_message(info, error.Reason);
  std::longjmp(error.Jump, 1);
}

// Level -1 is a warning about the data; higher levels are traces, which are dropped.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0)
    return;
  switch (ErrorOf(info).Manager.msg_code) {
  case JWRN_ADOBE_XFORM:     // an unknown colour transform is taken as none
  case JWRN_JFIF_MAJOR:      // a newer JFIF revision
  case JWRN_BOGUS_ICC:       // colour profiles are not read
  case JWRN_EXTRANEOUS_DATA: // bytes between a scan and the next marker, skipped
    return;
  default: Abort(info);
  }
}

void OnProgress(j_common_ptr info) {
  auto *decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > MaxJpegScans) {
    TJpegError &error = ErrorOf(info);
    std::snprintf(error.Reason, sizeof error.Reason, "more than %d scans", MaxJpegScans);
    std::longjmp(error.Jump, 1);
  }
}

struct THeader {
  int Width = 0;
  int Height = 0;
  bool Cmyk = false;
};

bool ReadHeader(jpeg_decompress_struct &info, TJpegError &error, THeader &header) {
  if (setjmp(error.Jump))
    return false;
  jpeg_read_header(&info, TRUE);
  header.Width = static_cast<int>(info.image_width);
  header.Height = static_cast<int>(info.image_height);
  // libjpeg converts every other colour space to RGB itself.
  header.Cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  return true;
}

// Decodes into pixels, rowBytes per row, 3 (RGB) or 4 (CMYK) bytes a pixel.
bool ReadImage(jpeg_decompress_struct &info, TJpegError &error, bool cmyk, uint8_t *pixels, size_t rowBytes) {
  if (setjmp(error.Jump))
    return false;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + size_t(info.output_scanline) * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

// Adobe writes CMYK inverted (0 = full ink), which is what almost every CMYK JPEG is;
// R = C * K / 255 and so on for those values.
void CmykToRgb(std::vector<uint8_t> &pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t *cmyk = &pixels[i * 4];
    const unsigned k = cmyk[3];
    uint8_t *rgb = &pixels[i * 3];
    const uint8_t r = static_cast<uint8_t>((cmyk[0] * k + 127) / 255);
    const uint8_t g = static_cast<uint8_t>((cmyk[1] * k + 127) / 255);
    const uint8_t b = static_cast<uint8_t>((cmyk[2] * k + 127) / 255);
    rgb[0] = r, rgb[1] = g, rgb[2] = b;
  }
  pixels.resize(count * 3);
}

class TJpegReader {
public:
  TJpegReader(std::span<const uint8_t> file, const std::string &fileName) : m_FileName(fileName) {
    m_Info.err = jpeg_std_error(&m_Error.Manager);
    m_Error.Manager.error_exit = Abort;
    m_Error.Manager.emit_message = OnMessage;
    if (setjmp(m_Error.Jump)) // only allocation can fail here
      throw std::bad_alloc();
    jpeg_create_decompress(&m_Info);
    m_Created = true;
    m_Info.mem->max_memory_to_use = MaxJpegMemory;
    m_Progress.progress_monitor = OnProgress;
    m_Info.progress = &m_Progress;
    jpeg_mem_src(&m_Info, file.data(), static_cast<unsigned long>(file.size()));
  }
  ~TJpegReader() {
    if (m_Created)
      jpeg_destroy_decompress(&m_Info);
  }
  TJpegReader(const TJpegReader &) = delete;
  TJpegReader &operator=(const TJpegReader &) = delete;

  TDecodedPicture Read(size_t fileSize) {
    THeader header;
    if (!ReadHeader(m_Info, m_Error, header))
      Fail();
    CheckPictureSize(m_FileName, header.Width, header.Height);
    CheckPixelsPerByte(m_FileName, header.Width, header.Height, fileSize, MaxJpegPixelsPerByte);
    TDecodedPicture picture;
    picture.Width = header.Width;
    picture.Height = header.Height;
    picture.Channels = 3;
    const size_t pixelBytes = header.Cmyk ? 4 : 3;
    const size_t count = size_t(header.Width) * size_t(header.Height);
    picture.Pixels.resize(count * pixelBytes);
    if (!ReadImage(m_Info, m_Error, header.Cmyk, picture.Pixels.data(), header.Width * pixelBytes))
      Fail();
    if (header.Cmyk)
      CmykToRgb(picture.Pixels, count);
    return picture;
  }

private:
  [[noreturn]] void Fail() const {
    if (m_Error.OutOfMemory)
      throw std::bad_alloc();
    if (m_Error.Truncated)
      FailPicture(m_FileName, "the JPEG data is truncated");
    FailPicture(m_FileName, std::string("the JPEG data is damaged (") + m_Error.Reason + ")");
  }

  const std::string &m_FileName;
  jpeg_decompress_struct m_Info{};
  TJpegError m_Error;
  jpeg_progress_mgr m_Progress{};
  bool m_Created = false;
};

} // namespace

TDecodedPicture DecodeJpeg(std::span<const uint8_t> file, const std::string &fileName) {
  if (file.size() < 3 || file[0] != 0xFF || file[1] != 0xD8 || file[2] != 0xFF)
    FailPicture(fileName, "the file is not a JPEG picture");
  return TJpegReader(file, fileName).Read(file.size());
}

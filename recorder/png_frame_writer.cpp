/*
 * Encodes one frame as an 8-bit PNG with libpng and writes it through its own stdio callbacks, so
 * a failed write reports the system's reason. Any libpng error jumps back to the setjmp point in
 * WritePngFrame, and the message that PngError saved is raised there as an Exception. On every way
 * out, the file and the libpng structures are freed by their owners. TPngFrameWriter names each
 * frame's file in its folder from the frame's Number and adds the encoding time to m_Times.
 */
#include "recorder/png_frame_writer.h"

#include "platform/command_line.h"
#include "platform/exception.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>

namespace {

struct TPngWrite {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  // In WritePngFrame this is declared after the file, so it is destroyed first, before the file's
  // closer runs.
  ~TPngWrite() { png_destroy_write_struct(&Png, &Info); }
};

struct TFileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};

// libpng reports through longjmp; the message is kept for the exception raised afterwards.
void PngError(png_structp png, png_const_charp message) {
  // The error pointer is the reason string that WritePngFrame gives to png_create_write_struct;
  // the message is copied into it before the jump leaves this frame.
  auto *reason = static_cast<std::string *>(png_get_error_ptr(png));
  *reason = message;
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop the write.
void PngWarning(png_structp, png_const_charp) {}

// libpng's own writer says only "Write Error"; these say why (a full disk).
void PngWriteData(png_structp png, png_bytep data, png_size_t length) {
  auto *file = static_cast<std::FILE *>(png_get_io_ptr(png));
  // A short write leaves errno set, and png_error carries its text to PngError, so the exception
  // reads like "No space left on device" rather than a generic failure.
  if (std::fwrite(data, 1, length, file) != length)
    png_error(png, std::strerror(errno));
}

void PngFlush(png_structp png) {
  if (std::fflush(static_cast<std::FILE *>(png_get_io_ptr(png))) != 0)
    png_error(png, std::strerror(errno));
}

} // namespace

TPngFrameWriter::TPngFrameWriter(std::string folder, int level, bool alpha)
    : m_Folder(std::move(folder)), m_Level(level), m_Alpha(alpha) {}

void TPngFrameWriter::Write(const TFrame &frame) {
  char name[32];
  // Numbers below 10000 are padded to four digits, so frame 7 is "/frame-0007.png"; larger numbers
  // just grow, and 32 bytes hold any int.
  std::snprintf(name, sizeof name, "/frame-%04d.png", frame.Number);
  const TStopwatch encode;
  WritePngFrame(frame, m_Folder + name, m_Level, m_Alpha);
  m_Times.Encode += encode.Seconds();
}

void WritePngFrame(const TFrame &frame, const std::string &fileName, int level, bool alpha) {
  const std::string shown = ShownName(fileName);
  std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(fileName.c_str(), "wb"));
  if (!file)
    throw Exception("cannot write '" + shown + "': " + std::strerror(errno));
  std::string reason;
  TPngWrite write;
  write.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, PngError, PngWarning);
  if (!write.Png || !(write.Info = png_create_info_struct(write.Png)))
    throw Exception("cannot write '" + shown + "': out of memory");
  // setjmp returns nonzero when PngError jumps back here, so every later libpng failure in this
  // function lands on this throw with reason already filled.
  if (setjmp(png_jmpbuf(write.Png)))
    throw Exception("cannot write '" + shown + "': " + reason);
  png_set_write_fn(write.Png, file.get(), PngWriteData, PngFlush);
  png_set_compression_level(write.Png, level);
  // At the fast levels the Sub filter alone compresses nearly as well as choosing a filter
  // per row, for a fraction of the time.
  png_set_filter(write.Png, PNG_FILTER_TYPE_BASE, level <= 3 ? PNG_FILTER_SUB : PNG_ALL_FILTERS);
  png_set_IHDR(write.Png, write.Info, static_cast<png_uint_32>(frame.Width), static_cast<png_uint_32>(frame.Height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(write.Png, write.Info);
  // The rows hold four bytes a pixel; for RGB, the filler setting tells libpng to drop each
  // pixel's fourth byte as it writes.
  if (!alpha)
    png_set_filler(write.Png, 0, PNG_FILLER_AFTER);
  for (int row = 0; row < frame.Height; ++row)
    png_write_row(write.Png, frame.Row(row));
  png_write_end(write.Png, nullptr);
  // The file is taken back from its closer so that fclose's result can be checked: an earlier
  // stream error, or a close that fails to flush, raises the error instead of being lost.
  std::FILE *closing = file.release();
  if (std::ferror(closing) != 0 || std::fclose(closing) != 0)
    throw Exception("cannot write '" + shown + "': " + std::strerror(errno));
}

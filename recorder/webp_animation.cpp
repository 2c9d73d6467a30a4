#include "recorder/webp_animation.h"

#include "platform/command_line.h"
#include "platform/exception.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <webp/encode.h>
#include <webp/mux.h>

namespace {

// Holds a picture for the span of one frame.
struct TPicture {
  WebPPicture Value;
  TPicture() { WebPPictureInit(&Value); }
  ~TPicture() { WebPPictureFree(&Value); }
};

struct TAssembled {
  WebPData Value;
  TAssembled() { WebPDataInit(&Value); }
  ~TAssembled() { WebPDataClear(&Value); }
};

} // namespace

TWebPAnimation::TWebPAnimation(const std::string &fileName, TFrameRate rate, int width, int height, bool alpha)
    : m_FileName(fileName), m_Rate(rate), m_Width(width), m_Height(height), m_Alpha(alpha) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options))
    throw Exception("cannot write '" + ShownName(fileName) + "': the installed libwebp does not match its headers");
  // Runs of still frames become one frame; a key frame every few seconds keeps seeking cheap.
  const int fps = static_cast<int>(std::lround(rate.Value()));
  options.kmin = 3 * fps;
  options.kmax = 5 * fps;
  m_Encoder = WebPAnimEncoderNew(width, height, &options);
  if (!m_Encoder)
    throw Exception("cannot write '" + ShownName(fileName) + "': out of memory");
  m_File = std::fopen(fileName.c_str(), "wb");
  if (!m_File) {
    const int error = errno;
    WebPAnimEncoderDelete(m_Encoder);
    throw Exception("cannot write '" + ShownName(fileName) + "': " + std::strerror(error));
  }
}

TWebPAnimation::~TWebPAnimation() {
  WebPAnimEncoderDelete(m_Encoder);
  if (m_File) {
    // Never completed: a picture without its frames is no picture.
    std::fclose(m_File);
    std::error_code ignored;
    std::filesystem::remove(m_FileName, ignored);
  }
}

int TWebPAnimation::Timestamp(int number) const { return static_cast<int>(m_Rate.Milliseconds(number)); }

void TWebPAnimation::Fail(const std::string &reason) {
  throw Exception("cannot write '" + ShownName(m_FileName) + "': " + reason);
}

void TWebPAnimation::Write(const TFrame &frame) {
  WebPConfig config;
  if (!WebPConfigInit(&config))
    Fail("the installed libwebp does not match its headers");
  config.lossless = 1;
  // Near-lossless smooths the least significant bits of busy areas: a third smaller, no
  // visible change. Method and quality trade size for speed at the fast end.
  config.near_lossless = 60;
  config.method = 0;
  config.quality = 25;
  TPicture picture;
  picture.Value.use_argb = 1;
  picture.Value.width = frame.Width;
  picture.Value.height = frame.Height;
  // OpenGL's rows run bottom up: start at the top row and step backwards. Without a
  // transparent background RGBX ignores the alpha channel.
  const TStopwatch convert;
  const int imported = m_Alpha ? WebPPictureImportRGBA(&picture.Value, frame.Row(0), -4 * frame.Width)
                               : WebPPictureImportRGBX(&picture.Value, frame.Row(0), -4 * frame.Width);
  if (!imported)
    Fail("out of memory");
  if ((frame.Width != m_Width || frame.Height != m_Height) && !WebPPictureRescale(&picture.Value, m_Width, m_Height))
    Fail("cannot scale a frame");
  m_Times.Convert += convert.Seconds();
  const TStopwatch encode;
  if (!WebPAnimEncoderAdd(m_Encoder, &picture.Value, Timestamp(frame.Number), &config))
    Fail(WebPAnimEncoderGetError(m_Encoder));
  m_Times.Encode += encode.Seconds();
  m_Frames = frame.Number + 1;
}

void TWebPAnimation::Finish() {
  if (!WebPAnimEncoderAdd(m_Encoder, nullptr, Timestamp(m_Frames), nullptr))
    Fail(WebPAnimEncoderGetError(m_Encoder));
  TAssembled assembled;
  if (!WebPAnimEncoderAssemble(m_Encoder, &assembled.Value))
    Fail(WebPAnimEncoderGetError(m_Encoder));
  const bool written = std::fwrite(assembled.Value.bytes, 1, assembled.Value.size, m_File) == assembled.Value.size;
  const int error = errno;
  std::FILE *file = m_File;
  m_File = nullptr;
  if (std::fclose(file) != 0 || !written) {
    std::error_code ignored;
    std::filesystem::remove(m_FileName, ignored);
    Fail(std::strerror(written ? errno : error));
  }
}

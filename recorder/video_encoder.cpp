#include "recorder/video_encoder.h"

#include "platform/command_line.h"
#include "platform/exception.h"

#include <algorithm>
#include <cctype>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

std::string AVErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct TFormatCloser {
  void operator()(AVFormatContext *context) const {
    if (context->pb)
      avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct TCodecCloser {
  void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct TFrameCloser {
  void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct TPacketCloser {
  void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct TScalerCloser {
  void operator()(SwsContext *scaler) const { sws_freeContext(scaler); }
};

} // namespace

std::optional<TVideoFormat> VideoFormatOf(const std::string &fileName) {
  const auto dot = fileName.rfind('.');
  if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos)
    return std::nullopt;
  std::string extension = fileName.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "mp4")
    return TVideoFormat::vfMp4;
  if (extension == "webm")
    return TVideoFormat::vfWebM;
  if (extension == "mkv")
    return TVideoFormat::vfMkv;
  if (extension == "mov")
    return TVideoFormat::vfMov;
  return std::nullopt;
}

bool HoldsAlpha(TVideoFormat format) { return format != TVideoFormat::vfMp4; }

struct TVideoEncoder::TState {
  std::string FileName;
  std::unique_ptr<AVFormatContext, TFormatCloser> Format;
  std::unique_ptr<AVCodecContext, TCodecCloser> Codec;
  std::unique_ptr<AVFrame, TFrameCloser> Picture;
  std::unique_ptr<AVPacket, TPacketCloser> Packet;
  std::unique_ptr<SwsContext, TScalerCloser> Scaler;
  AVStream *Stream = nullptr;
  int FrameWidth = 0;
  int FrameHeight = 0;
  std::int64_t Next = 0;
  AVDictionary *MuxerOptions = nullptr;
  bool HeaderWritten = false;
  bool Closed = false;

  ~TState() { av_dict_free(&MuxerOptions); }

  [[noreturn]] void Fail(const std::string &what, int code) const {
    throw Exception("cannot write '" + FileName + "': " + what + ": " + AVErrorText(code));
  }
};

namespace {

// "WxH"
std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

} // namespace

namespace {

// How each format is made: its muxer, codec and pixel format, and the names messages use.
struct TFormatChoice {
  const char *Muxer;
  const char *MuxerName;
  const char *Encoder;
  const char *CodecName;
  AVPixelFormat Pixels;
};

TFormatChoice ChoiceOf(const TVideoSettings &settings) {
  const bool alpha = settings.Alpha;
  switch (settings.Format) {
  case TVideoFormat::vfMp4: return {"mp4", "MP4", "libx264", "H.264", AV_PIX_FMT_YUV420P};
  case TVideoFormat::vfWebM:
    return {"webm", "WebM", "libvpx-vp9", "VP9", alpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P};
  case TVideoFormat::vfMkv: return {"matroska", "Matroska", "ffv1", "FFV1", alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR0};
  case TVideoFormat::vfMov:
    return {"mov", "QuickTime", "prores_ks", alpha ? "ProRes 4444" : "ProRes 422 HQ",
            alpha ? AV_PIX_FMT_YUVA444P10LE : AV_PIX_FMT_YUV422P10LE};
  }
  return {};
}

} // namespace

TVideoEncoder::TVideoEncoder(const std::string &fileName, const TVideoSettings &settings)
    : m_State(std::make_unique<TState>()) {
  // The libraries' own log would repeat on standard error what the exceptions say in one line.
  av_log_set_level(AV_LOG_QUIET);
  TState &s = *m_State;
  s.FileName = ShownName(fileName);
  s.FrameWidth = settings.FrameWidth;
  s.FrameHeight = settings.FrameHeight;
  const TVideoFormat format = settings.Format;
  const TFormatChoice choice = ChoiceOf(settings);
  const AVCodec *codec = avcodec_find_encoder_by_name(choice.Encoder);
  if (!codec)
    throw Exception("cannot write '" + s.FileName + "': the installed FFmpeg libraries have no " + choice.CodecName +
                    " encoder");
  // 4:2:0 and 4:2:2 pictures of H.264 and ProRes have even sides (ProRes: even widths); VP9 and
  // FFV1 take any and round their colour planes up.
  const int clipWidth = settings.ClipWidth;
  const int clipHeight = settings.ClipHeight;
  const bool evenHeight = format == TVideoFormat::vfMp4;
  const bool evenWidth = evenHeight || (format == TVideoFormat::vfMov && !settings.Alpha);
  const int oddWidth = evenWidth ? clipWidth % 2 : 0;
  const int oddHeight = evenHeight ? clipHeight % 2 : 0;
  if (oddWidth != 0 || oddHeight != 0) {
    const int width = clipWidth - oddWidth;
    const int height = clipHeight - oddHeight;
    throw Exception("cannot write '" + s.FileName + "': " +
                    (evenHeight ? "an H.264 clip needs even sides: "
                                : "a " + std::string(choice.CodecName) + " clip needs an even width: ") +
                    SizeText(width, height) + " or " + SizeText(width + oddWidth * 2, height + oddHeight * 2) +
                    ", not " + SizeText(clipWidth, clipHeight));
  }

  AVFormatContext *formatContext = nullptr;
  const int allocated = avformat_alloc_output_context2(&formatContext, nullptr, choice.Muxer, fileName.c_str());
  if (allocated < 0 || !formatContext)
    s.Fail("no " + std::string(choice.MuxerName) + " muxer", allocated);
  s.Format.reset(formatContext);

  s.Codec.reset(avcodec_alloc_context3(codec));
  AVCodecContext &c = *s.Codec;
  c.width = clipWidth;
  c.height = clipHeight;
  c.pix_fmt = choice.Pixels;
  // One tick of the time base a frame: 30000/1001 is written as it is, not as 29.97.
  c.time_base = AVRational{settings.Rate.Den, settings.Rate.Num};
  c.framerate = AVRational{settings.Rate.Num, settings.Rate.Den};
  // A key frame every second: seeking, and fragments of at most a second. FFV1 and ProRes are
  // made of key frames only, as editors want them.
  c.gop_size = std::max(1, static_cast<int>(std::lround(settings.Rate.Value())));
  c.thread_count = 0;
  // The frames are sRGB; the YUV pictures use the BT.709 matrix in video range, and say so.
  const bool rgb = format == TVideoFormat::vfMkv;
  c.color_primaries = AVCOL_PRI_BT709;
  c.color_trc = rgb ? AVCOL_TRC_IEC61966_2_1 : AVCOL_TRC_BT709;
  c.colorspace = rgb ? AVCOL_SPC_RGB : AVCOL_SPC_BT709;
  c.color_range = rgb ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  if (s.Format->oformat->flags & AVFMT_GLOBALHEADER)
    c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary *options = nullptr;
  switch (format) {
  case TVideoFormat::vfMp4:
    // Without B-frames the first picture's time stamp is 0: a fragmented MP4 has no edit list
    // to hide the encoder's reordering delay, and players would start late.
    c.max_b_frames = 0;
    av_dict_set(&options, "preset", settings.Preset.c_str(), 0);
    av_dict_set(&options, "crf", std::to_string(settings.Crf).c_str(), 0);
    break;
  case TVideoFormat::vfWebM:
    // Real-time speed with row threads; constant quality.
    av_dict_set(&options, "deadline", "realtime", 0);
    av_dict_set(&options, "cpu-used", "8", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    av_dict_set(&options, "crf", "32", 0);
    av_dict_set(&options, "b", "0", 0);
    break;
  case TVideoFormat::vfMkv:
    // Version 3 codes slices in parallel and checks each with a CRC.
    c.gop_size = 1;
    av_dict_set(&options, "level", "3", 0);
    av_dict_set(&options, "slices", "4", 0);
    av_dict_set(&options, "slicecrc", "1", 0);
    break;
  case TVideoFormat::vfMov:
    c.gop_size = 1;
    av_dict_set(&options, "profile", settings.Alpha ? "4444" : "hq", 0);
    av_dict_set(&options, "vendor", "apl0", 0);
    break;
  }
  const int opened = avcodec_open2(&c, codec, &options);
  av_dict_free(&options);
  if (opened < 0)
    s.Fail(std::string("cannot open the ") + choice.CodecName + " encoder", opened);

  s.Stream = avformat_new_stream(s.Format.get(), nullptr);
  if (!s.Stream)
    s.Fail("cannot add a stream", AVERROR(ENOMEM));
  s.Stream->time_base = c.time_base;
  s.Stream->avg_frame_rate = c.framerate;
  const int copied = avcodec_parameters_from_context(s.Stream->codecpar, &c);
  if (copied < 0)
    s.Fail("cannot describe the stream", copied);

  s.Picture.reset(av_frame_alloc());
  s.Packet.reset(av_packet_alloc());
  if (!s.Picture || !s.Packet)
    s.Fail("cannot make a frame", AVERROR(ENOMEM));
  s.Picture->format = c.pix_fmt;
  s.Picture->width = c.width;
  s.Picture->height = c.height;
  const int buffer = av_frame_get_buffer(s.Picture.get(), 0);
  if (buffer < 0)
    s.Fail("cannot make a frame", buffer);
  // Bicubic when scaling. At the same size only the colour planes are filtered: an area mean
  // taken from every pixel is both closer to the frame (BT.709 round trip at 1080p: 48.4 dB
  // against 48.0) and faster than libswscale's default, which first averages pairs of pixels
  // in plain C.
  const bool scaled = s.FrameWidth != c.width || s.FrameHeight != c.height;
  const int same = rgb ? SWS_BILINEAR : SWS_AREA | SWS_FULL_CHR_H_INP;
  s.Scaler.reset(sws_getContext(s.FrameWidth, s.FrameHeight, AV_PIX_FMT_RGBA, c.width, c.height, c.pix_fmt,
                                scaled ? SWS_BICUBIC : same, nullptr, nullptr, nullptr));
  if (!s.Scaler)
    s.Fail("cannot convert the frames", AVERROR(EINVAL));
  if (!rgb) {
    const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(s.Scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  }

  const int created = avio_open(&s.Format->pb, fileName.c_str(), AVIO_FLAG_WRITE);
  if (created < 0)
    s.Fail("cannot create the file", created);
  // The header goes out with the first frame: a disk that is full fails the recording, not
  // the opening.
  if (format == TVideoFormat::vfMp4)
    av_dict_set(&s.MuxerOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
}

TVideoEncoder::~TVideoEncoder() {
  try {
    Close();
  } catch (const Exception &) {
    // Already reported by whoever abandoned the clip; what was written stays as it is.
  }
}

void TVideoEncoder::Write(const TFrame &frame) {
  TState &s = *m_State;
  if (!s.HeaderWritten) {
    const int header = avformat_write_header(s.Format.get(), &s.MuxerOptions);
    if (header < 0)
      s.Fail("cannot write the header", header);
    s.HeaderWritten = true;
  }
  const int writable = av_frame_make_writable(s.Picture.get());
  if (writable < 0)
    s.Fail("cannot make a frame", writable);
  // OpenGL's rows run bottom up: start at the top row and step backwards.
  const TStopwatch convert;
  const std::uint8_t *source[1] = {frame.Row(0)};
  const int stride[1] = {-4 * frame.Width};
  sws_scale(s.Scaler.get(), source, stride, 0, frame.Height, s.Picture->data, s.Picture->linesize);
  m_Times.Convert += convert.Seconds();
  s.Picture->pts = s.Next++;
  const TStopwatch encode;
  Encode(false);
  m_Times.Encode += encode.Seconds();
}

void TVideoEncoder::Finish() {
  Encode(true);
  Close();
}

void TVideoEncoder::Encode(bool end) {
  TState &s = *m_State;
  const int sent = avcodec_send_frame(s.Codec.get(), end ? nullptr : s.Picture.get());
  if (sent < 0)
    s.Fail("cannot encode a frame", sent);
  for (;;) {
    const int received = avcodec_receive_packet(s.Codec.get(), s.Packet.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
      break;
    if (received < 0)
      s.Fail("cannot encode a frame", received);
    av_packet_rescale_ts(s.Packet.get(), s.Codec->time_base, s.Stream->time_base);
    s.Packet->stream_index = s.Stream->index;
    const int written = av_interleaved_write_frame(s.Format.get(), s.Packet.get());
    if (written < 0)
      s.Fail("cannot write a frame", written);
  }
  // What the muxer has given out goes to the file now, so that the first write that fails
  // stops the recording.
  avio_flush(s.Format->pb);
  if (s.Format->pb->error < 0)
    s.Fail("cannot write a frame", s.Format->pb->error);
}

void TVideoEncoder::Close() {
  TState &s = *m_State;
  if (s.Closed)
    return;
  s.Closed = true;
  int trailer = 0;
  if (s.HeaderWritten)
    trailer = av_write_trailer(s.Format.get());
  const int flushed = s.Format->pb ? avio_closep(&s.Format->pb) : 0;
  if (trailer < 0)
    s.Fail("cannot finish the file", trailer);
  if (flushed < 0)
    s.Fail("cannot finish the file", flushed);
}

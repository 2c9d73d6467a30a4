#include "recorder/video_encoder.h"

#include "platform/command_line.h"
#include "platform/exception.h"

#include <algorithm>
#include <cctype>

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
  return std::nullopt;
}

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

TVideoEncoder::TVideoEncoder(const std::string &fileName, TVideoFormat format, int fps, int frameWidth, int frameHeight,
                             int clipWidth, int clipHeight)
    : m_State(std::make_unique<TState>()) {
  // The libraries' own log would repeat on standard error what the exceptions say in one line.
  av_log_set_level(AV_LOG_QUIET);
  TState &s = *m_State;
  s.FileName = ShownName(fileName);
  s.FrameWidth = frameWidth;
  s.FrameHeight = frameHeight;
  const bool mp4 = format == TVideoFormat::vfMp4;
  const char *codecName = mp4 ? "H.264" : "VP9";
  const AVCodec *codec = avcodec_find_encoder(mp4 ? AV_CODEC_ID_H264 : AV_CODEC_ID_VP9);
  if (!codec)
    throw Exception("cannot write '" + s.FileName + "': the installed FFmpeg libraries have no " + codecName +
                    " encoder");
  // H.264's 4:2:0 pictures have even sides; VP9 takes any and rounds its colour planes up.
  if (mp4 && (clipWidth % 2 != 0 || clipHeight % 2 != 0)) {
    const int width = clipWidth - clipWidth % 2;
    const int height = clipHeight - clipHeight % 2;
    throw Exception("cannot write '" + s.FileName + "': an H.264 clip needs even sides: " + SizeText(width, height) +
                    " or " + SizeText(width + clipWidth % 2 * 2, height + clipHeight % 2 * 2) + ", not " +
                    SizeText(clipWidth, clipHeight));
  }

  AVFormatContext *formatContext = nullptr;
  const int allocated = avformat_alloc_output_context2(&formatContext, nullptr, mp4 ? "mp4" : "webm", fileName.c_str());
  if (allocated < 0 || !formatContext)
    s.Fail("no " + std::string(mp4 ? "MP4" : "WebM") + " muxer", allocated);
  s.Format.reset(formatContext);

  s.Codec.reset(avcodec_alloc_context3(codec));
  AVCodecContext &c = *s.Codec;
  c.width = clipWidth;
  c.height = clipHeight;
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.time_base = AVRational{1, fps};
  c.framerate = AVRational{fps, 1};
  // A key frame every second: seeking, and fragments of at most a second.
  c.gop_size = fps;
  c.thread_count = 0;
  if (s.Format->oformat->flags & AVFMT_GLOBALHEADER)
    c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary *options = nullptr;
  if (mp4) {
    // Without B-frames the first picture's time stamp is 0: a fragmented MP4 has no edit list
    // to hide the encoder's reordering delay, and players would start late.
    c.max_b_frames = 0;
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "crf", "20", 0);
  } else {
    // Real-time speed with row threads; constant quality.
    av_dict_set(&options, "deadline", "realtime", 0);
    av_dict_set(&options, "cpu-used", "8", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    av_dict_set(&options, "crf", "32", 0);
    av_dict_set(&options, "b", "0", 0);
  }
  const int opened = avcodec_open2(&c, codec, &options);
  av_dict_free(&options);
  if (opened < 0)
    s.Fail(std::string("cannot open the ") + codecName + " encoder", opened);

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
  s.Scaler.reset(sws_getContext(frameWidth, frameHeight, AV_PIX_FMT_RGBA, c.width, c.height, AV_PIX_FMT_YUV420P,
                                SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!s.Scaler)
    s.Fail("cannot convert the frames", AVERROR(EINVAL));

  const int created = avio_open(&s.Format->pb, fileName.c_str(), AVIO_FLAG_WRITE);
  if (created < 0)
    s.Fail("cannot create the file", created);
  // The header goes out with the first frame: a disk that is full fails the recording, not
  // the opening.
  if (mp4)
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
  const std::uint8_t *source[1] = {frame.Row(0)};
  const int stride[1] = {-4 * frame.Width};
  sws_scale(s.Scaler.get(), source, stride, 0, frame.Height, s.Picture->data, s.Picture->linesize);
  s.Picture->pts = s.Next++;
  Encode(false);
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

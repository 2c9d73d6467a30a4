// Helpers of the recorder's tests: running titlefly-record as a user runs it, in a folder of
// the test run's own, and reading what it made back with the libraries a player uses: FFmpeg's
// demuxers and decoders (every frame converted to RGBA by libswscale), libwebp's demuxer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <webp/demux.h>

namespace recorder_test {

// The animation: 308 ticks 10 ms apart; the clip runs from the first tick to the last.
inline constexpr int kAnimationMilliseconds = 3070;

struct TRun {
  int Status = -1;
  std::string Output;
  std::string Errors;
};

inline std::string Contents(const std::string &fileName) {
  std::ifstream file(fileName);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::string Quoted(const std::string &text) { return "'" + text + "'"; }

// This run's own folder under the system's temporary folder (other checkouts' tests run side by
// side there), removed when the run ends.
class TRunFolder : public ::testing::Environment {
public:
  static const std::string &Path() {
    static const std::string path = [] {
      std::string pattern = ::testing::TempDir() + "recorder-XXXXXX";
      if (!mkdtemp(pattern.data()))
        std::abort();
      return pattern + "/";
    }();
    return path;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(Path(), ignored);
  }
};
inline const auto *const RunFolderCleanup = ::testing::AddGlobalTestEnvironment(new TRunFolder);

// Runs the recorder in the program's folder (where the floor picture is). prefix goes before
// it in the shell (limits for the run).
inline TRun Record(const std::string &arguments, const std::string &prefix = "") {
  const std::string output = TRunFolder::Path() + "stdout.txt";
  const std::string errors = TRunFolder::Path() + "stderr.txt";
  const std::string command = "cd " + Quoted(TITLEFLY_PROGRAM_DIR) + " && " + prefix + Quoted(TITLEFLY_RECORDER) + " " +
                              arguments + " >" + Quoted(output) + " 2>" + Quoted(errors);
  const int status = std::system(command.c_str());
  TRun run;
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Output = Contents(output);
  run.Errors = Contents(errors);
  return run;
}

// A fresh, empty folder inside this run's own.
inline std::string Folder(const std::string &name) {
  std::string folder = TRunFolder::Path() + name + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// What a player finds in a clip: the stream, the frames it decodes and their pictures.
struct TClip {
  AVCodecID Codec = AV_CODEC_ID_NONE;
  int Width = 0;
  int Height = 0;
  AVRational FrameRate{0, 1};
  // The decoder's pixel format (yuva444p12le and the like) and the stream's profile.
  AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
  int Profile = 0;
  // The first frame's start and the last frame's end, from their time stamps, in seconds.
  double Start = 1e9;
  double Seconds = 0;
  // Every frame as RGBA, top row first (the alpha opaque without an alpha channel).
  std::vector<std::vector<std::uint8_t>> Pictures;
};

inline TClip ReadClip(const std::string &fileName) {
  // A clip cut short ends in a partial packet; the readers' complaints about it are expected.
  av_log_set_level(AV_LOG_QUIET);
  TClip clip;
  AVFormatContext *format = nullptr;
  if (avformat_open_input(&format, fileName.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "libavformat cannot open " << fileName;
    return clip;
  }
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) {
    ADD_FAILURE() << "no video stream in " << fileName;
    avformat_close_input(&format);
    return clip;
  }
  const AVStream *stream = format->streams[index];
  clip.Codec = stream->codecpar->codec_id;
  clip.Width = stream->codecpar->width;
  clip.Height = stream->codecpar->height;
  clip.FrameRate = stream->avg_frame_rate;
  clip.Profile = stream->codecpar->profile;
  // FFmpeg's own VP9 decoder ignores the alpha that WebM carries beside the picture; libvpx's
  // decodes it.
  const AVCodec *codec = clip.Codec == AV_CODEC_ID_VP9 ? avcodec_find_decoder_by_name("libvpx-vp9") : nullptr;
  AVCodecContext *decoder = avcodec_alloc_context3(codec ? codec : avcodec_find_decoder(clip.Codec));
  avcodec_parameters_to_context(decoder, stream->codecpar);
  decoder->thread_count = 1;
  avcodec_open2(decoder, decoder->codec, nullptr);
  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  const auto receive = [&] {
    while (avcodec_receive_frame(decoder, frame) == 0) {
      const double start = static_cast<double>(frame->best_effort_timestamp) * av_q2d(stream->time_base);
      clip.Start = std::min(clip.Start, start);
      clip.Seconds = std::max(clip.Seconds, start + 1.0 / av_q2d(clip.FrameRate));
      clip.PixelFormat = static_cast<AVPixelFormat>(frame->format);
      std::vector<std::uint8_t> &picture = clip.Pictures.emplace_back();
      picture.resize(static_cast<std::size_t>(frame->width) * frame->height * 4);
      SwsContext *scaler = sws_getContext(frame->width, frame->height, clip.PixelFormat, frame->width, frame->height,
                                          AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
      std::uint8_t *target[1] = {picture.data()};
      const int stride[1] = {frame->width * 4};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, target, stride);
      sws_freeContext(scaler);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
      receive();
    av_packet_unref(packet);
  }
  avcodec_send_packet(decoder, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return clip;
}

// An animated picture's frames as a player shows them: the whole canvas (RGBA) and the time
// it is replaced by the next, in milliseconds.
struct TShownFrame {
  int Until = 0;
  std::vector<std::uint8_t> Canvas;
};

inline std::vector<TShownFrame> ReadAnimation(const std::string &fileName) {
  const std::string bytes = Contents(fileName);
  const WebPData data{reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder *decoder = WebPAnimDecoderNew(&data, &options);
  std::vector<TShownFrame> frames;
  if (!decoder) {
    ADD_FAILURE() << "libwebp cannot read " << fileName;
    return frames;
  }
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  const std::size_t size = std::size_t(info.canvas_width) * info.canvas_height * 4;
  std::uint8_t *canvas = nullptr;
  int until = 0;
  // The decoder gives the time each frame ends.
  while (WebPAnimDecoderHasMoreFrames(decoder) && WebPAnimDecoderGetNext(decoder, &canvas, &until))
    frames.push_back({until, std::vector<std::uint8_t>(canvas, canvas + size)});
  WebPAnimDecoderDelete(decoder);
  return frames;
}

inline const TShownFrame &ShownAt(const std::vector<TShownFrame> &frames, int milliseconds) {
  for (const TShownFrame &frame : frames)
    if (milliseconds < frame.Until)
      return frame;
  return frames.back();
}

inline double MeanDifference(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
  if (a.size() != b.size() || a.empty())
    return 1e9;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    sum += std::abs(int(a[i]) - int(b[i]));
  return sum / static_cast<double>(a.size());
}

inline std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

inline std::vector<std::string> FileNames(const std::string &folder, const std::string &ending) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().ends_with(ending))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The clips' packets one after the other in one MP4, as FFmpeg's concat demuxer with stream
// copy joins them: nothing is decoded, each clip's time stamps follow the last clip's end.
inline bool JoinByCopying(const std::vector<std::string> &pieces, const std::string &fileName) {
  AVFormatContext *output = nullptr;
  if (avformat_alloc_output_context2(&output, nullptr, "mp4", fileName.c_str()) < 0)
    return false;
  AVStream *stream = nullptr;
  std::int64_t offset = 0;
  bool ok = true;
  AVPacket *packet = av_packet_alloc();
  for (const std::string &piece : pieces) {
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, piece.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input, nullptr) < 0) {
      ok = false;
      break;
    }
    const AVStream *source = input->streams[0];
    if (!stream) {
      stream = avformat_new_stream(output, nullptr);
      avcodec_parameters_copy(stream->codecpar, source->codecpar);
      stream->codecpar->codec_tag = 0;
      stream->time_base = source->time_base;
      stream->avg_frame_rate = source->avg_frame_rate;
      ok =
          avio_open(&output->pb, fileName.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
    }
    std::int64_t end = 0;
    while (ok && av_read_frame(input, packet) >= 0) {
      av_packet_rescale_ts(packet, source->time_base, stream->time_base);
      end = std::max(end, packet->pts + packet->duration);
      packet->pts += offset;
      packet->dts += offset;
      packet->stream_index = 0;
      ok = av_interleaved_write_frame(output, packet) >= 0;
      av_packet_unref(packet);
    }
    offset += end;
    avformat_close_input(&input);
  }
  av_packet_free(&packet);
  if (ok && stream)
    ok = av_write_trailer(output) >= 0;
  if (output->pb)
    avio_closep(&output->pb);
  avformat_free_context(output);
  return ok && stream;
}

} // namespace recorder_test

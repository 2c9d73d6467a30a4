// Frames into a video clip through FFmpeg's libraries, at a constant frame rate, the container
// and codec chosen by the file's extension: H.264 (yuv420p) in MP4, VP9 in WebM (yuva420p with
// alpha), FFV1 in Matroska (lossless RGB, with alpha when asked), ProRes in QuickTime (422 HQ,
// or 4444 with alpha: yuva444p10le). Frames may be scaled (libswscale) to the clip's size on
// the way; colours are converted with the BT.709 matrix and tagged so.
//
// The MP4 is written in fragments of a second, so a recording cut short (a full disk) leaves a
// file that plays up to its last whole fragment; WebM and Matroska clusters are playable as they
// are. A QuickTime file needs its index, written at the end.
#pragma once

#include "recorder/frame_sink.h"

#include <memory>
#include <optional>
#include <string>

struct TPixelSize;

enum class TVideoFormat : std::uint8_t { vfMp4, vfWebM, vfMkv, vfMov };

// What a clip is made of beyond its file.
struct TVideoSettings {
  TVideoFormat Format = TVideoFormat::vfMp4;
  TFrameRate Rate;
  // The size of the frames Write receives, and the clip's own.
  int FrameWidth = 0;
  int FrameHeight = 0;
  int ClipWidth = 0;
  int ClipHeight = 0;
  // The frames' alpha is kept (straight or premultiplied, as the frames have it).
  bool Alpha = false;
  // H.264's constant quality and speed preset.
  int Crf = 20;
  std::string Preset = "veryfast";
};

// Whether a clip of the format can hold an alpha channel.
bool HoldsAlpha(TVideoFormat format);

// The format a file name asks for, by its extension; none when it asks for no video we write.
std::optional<TVideoFormat> VideoFormatOf(const std::string &fileName);

class TVideoEncoder : public TFrameSink {
public:
  // Raises Exception (naming the file) when the codec is missing from the installed libraries,
  // the size does not suit it or the file cannot be created.
  TVideoEncoder(const std::string &fileName, const TVideoSettings &settings);
  ~TVideoEncoder() override;

  void Write(const TFrame &frame) override;
  void Finish() override;

private:
  struct TState;
  // Sends the prepared picture (or, at the end, nothing: the flush) to the encoder and writes
  // the packets that come out.
  void Encode(bool end);
  void Close();

  std::unique_ptr<TState> m_State;
};

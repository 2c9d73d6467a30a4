// Frames into a video clip through FFmpeg's libraries, at a constant frame rate: H.264
// (yuv420p) in MP4 or VP9 in WebM, the container and codec chosen by the file's extension.
// Frames may be scaled (libswscale) to the clip's size on the way.
//
// The MP4 is written in fragments of a second, so a recording cut short (a full disk) leaves a
// file that plays up to its last whole fragment; WebM clusters are playable as they are.
#pragma once

#include "recorder/frame_sink.h"

#include <memory>
#include <optional>
#include <string>

struct TPixelSize;

enum class TVideoFormat : std::uint8_t { vfMp4, vfWebM };

// The format a file name asks for, by its extension; none when it asks for no video we write.
std::optional<TVideoFormat> VideoFormatOf(const std::string &fileName);

class TVideoEncoder : public TFrameSink {
public:
  // Raises Exception (naming the file) when the codec is missing from the installed libraries
  // or the file cannot be created. frameSize is what Write receives, clipSize the clip's own.
  TVideoEncoder(const std::string &fileName, TVideoFormat format, TFrameRate rate, int frameWidth, int frameHeight,
                int clipWidth, int clipHeight);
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

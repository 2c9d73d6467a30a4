// Frames as PNG pictures in a folder, one file a frame: "frame-0001.png", numbered by the
// frame's Number. Written by libpng straight from the read-back rows at a fast compression
// level by default: RGB (the alpha channel dropped by libpng as a filler byte), or RGBA for a
// transparent background.
#pragma once

#include "recorder/frame_sink.h"

#include <string>

class TPngFrameWriter : public TFrameSink {
public:
  // level: zlib's compression level, 0 (none) to 9 (smallest, slowest).
  static constexpr int kDefaultLevel = 1;

  TPngFrameWriter(std::string folder, int level, bool alpha);

  void Write(const TFrame &frame) override;
  void Finish() override {}

private:
  std::string m_Folder;
  int m_Level;
  bool m_Alpha;
};

// One frame into a PNG file; raises Exception when the file cannot be written.
void WritePngFrame(const TFrame &frame, const std::string &fileName, int level, bool alpha = false);

// Frames into an animated WebP picture through libwebp's animation encoder: lossless with
// near-lossless preprocessing, each frame shown for its real duration at the given frame rate;
// with alpha, over a transparent background (straight alpha, as WebP keeps it).
// Frames may be scaled to the animation's size on the way. The picture is assembled in memory
// and written by Finish; the file is created up front so that a bad name is found before any
// work, and removed again when the picture cannot be completed.
#pragma once

#include "recorder/frame_sink.h"

#include <cstdio>
#include <memory>
#include <string>

struct WebPAnimEncoder;

class TWebPAnimation : public TFrameSink {
public:
  // Raises Exception (naming the file) when the file cannot be created.
  TWebPAnimation(const std::string &fileName, TFrameRate rate, int width, int height, bool alpha);
  ~TWebPAnimation() override;

  void Write(const TFrame &frame) override;
  void Finish() override;

private:
  // Milliseconds from the start to frame number.
  int Timestamp(int number) const;
  [[noreturn]] void Fail(const std::string &reason);

  std::string m_FileName;
  std::FILE *m_File = nullptr;
  WebPAnimEncoder *m_Encoder = nullptr;
  TFrameRate m_Rate;
  int m_Width;
  int m_Height;
  int m_Frames = 0;
  bool m_Alpha;
};

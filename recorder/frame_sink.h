// Where the recorder's frames go: a folder of pictures, a video clip, an animated picture. The
// recorder reads each frame back from OpenGL once and hands the same pixels to every sink.
//
// A sink owns its file. Finish completes it (trailer, index, the picture itself); a sink
// destroyed without Finish closes what it wrote so far so that the file stays readable.
// Failures (a full disk) raise Exception with a message that names the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

// One frame as OpenGL reads it back: RGBA, 8 bits a channel, rows packed, bottom row first.
// The alpha is straight unless the recording asks for premultiplied colours; without a
// transparent background it is opaque throughout.
struct TFrame {
  int Width = 0;
  int Height = 0;
  std::span<const std::uint8_t> Pixels;
  // The tick for per-tick pictures, the frame's place in the clip for clips (from 0).
  int Number = 0;

  const std::uint8_t *Row(int fromTop) const {
    return Pixels.data() + static_cast<std::size_t>(Height - 1 - fromTop) * static_cast<std::size_t>(Width) * 4;
  }
};

// Frames a second as a fraction, kept exact so that containers hold 30000/1001 itself.
struct TFrameRate {
  int Num = 30;
  int Den = 1;

  double Value() const { return static_cast<double>(Num) / Den; }
  // Milliseconds from the start to frame number, rounded.
  std::int64_t Milliseconds(std::int64_t number) const { return (number * 1000 * Den * 2 + Num) / (Num * 2); }
};

// Seconds since it was made.
class TStopwatch {
public:
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count(); }

private:
  std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
};

// Where a sink's time went: turning frames into the codec's pictures, and encoding and writing.
struct TSinkTimes {
  double Convert = 0;
  double Encode = 0;
};

class TFrameSink {
public:
  virtual ~TFrameSink() = default;
  virtual void Write(const TFrame &frame) = 0;
  virtual void Finish() = 0;
  TSinkTimes Times() const { return m_Times; }

protected:
  TSinkTimes m_Times;
};

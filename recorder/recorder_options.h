// titlefly-record's command line: its help text, the options and the refusals of what cannot
// be recorded, all found before any work.
#pragma once

#include "platform/command_line.h"
#include "recorder/frame_sink.h"

#include <cstdint>
#include <string>
#include <vector>

struct TRecorderOptions {
  std::string Folder;
  std::string Video;
  std::string Animation;
  int Width = 1280;
  int Height = 720;
  TPixelSize Scale;
  TFrameRate Rate;
  int Every = 1;
  int PngLevel = 1;
  bool Quiet = false;
  // A transparent background, and whether its colours stay premultiplied by alpha.
  bool Alpha = false;
  bool Premultiplied = false;
  // Samples a pixel (1: none); whether the command line asked for them.
  int Samples = 4;
  bool SamplesGiven = false;
  // Frames are drawn at Supersample times the size and scaled down.
  int Supersample = 1;
  // Moments averaged into each clip frame.
  int MotionBlur = 1;
  // Only frames (clips) or ticks (FOLDER) First to Last, counted from 1.
  int First = 1;
  int Last = 0x7fffffff;
  bool FramesGiven = false;
  // H.264's quality and speed.
  int Crf = 20;
  std::string Preset = "veryfast";
  // Where the time went, on standard error at the end.
  bool StageTimes = false;

  // A title file in place of the program's own title, and what only a title has.
  std::string Title;
  // --set arguments as given, NAME=VALUE.
  std::vector<std::string> Settings;
  struct TStill {
    double Seconds = 0;
    std::string File;
  };
  std::vector<TStill> Stills;
  std::string Segment;
  // Print the title's fields and record nothing.
  bool Fields = false;
  // One recording a row of this CSV file, Jobs of them at once (0: one a processor).
  std::string Data;
  int Jobs = 0;
  // The command line as given (without the program), where the output names are (FOLDER,
  // --video, --animation and --still files, patterns with --data) and where the batch's own
  // options are: a row's recording is this command line with its names and without those.
  std::vector<std::string> Arguments;
  std::vector<std::size_t> OutputArguments;
  std::vector<std::size_t> BatchArguments;

  int DrawWidth() const { return Width * Supersample; }
  int DrawHeight() const { return Height * Supersample; }
};

extern const char *const RecorderHelp;

// Reads the command line; refuses (status 2, one line) what cannot be recorded.
TRecorderOptions ParseRecorderOptions(TCommandLine &commandLine);

// "N" or "N/D", each a positive whole number, the rate up to most frames a second.
TFrameRate ParseFrameRate(const TCommandLine &commandLine, const std::string &text, int most);

// titlefly-record's command line: its help text, the options and the refusals of what cannot
// be recorded, all found before any work.
#pragma once

#include "platform/command_line.h"
#include "recorder/frame_sink.h"

#include <cstdint>
#include <string>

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
};

extern const char *const RecorderHelp;

// Reads the command line; refuses (status 2, one line) what cannot be recorded.
TRecorderOptions ParseRecorderOptions(TCommandLine &commandLine);

// "N" or "N/D", each a positive whole number, the rate up to most frames a second.
TFrameRate ParseFrameRate(const TCommandLine &commandLine, const std::string &text, int most);

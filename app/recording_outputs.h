// What a recording writes to: a folder of pictures with ticks.csv, and its clips (--video,
// --animation), all opened before any work so that a name, a size or a codec it cannot use is
// refused at once.
#pragma once

#include "platform/command_line.h"
#include "recorder/frame_sink.h"
#include "recorder/png_frame_writer.h"
#include "recorder/recorder_options.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The folder exists (made when missing) and takes new files. Returns the outermost folder it
// made, if any, for taking back a refused recording's folder.
std::string PrepareFolder(const TCommandLine &commandLine, const std::string &folder);

// ticks.csv, one row a tick, each row written through at once: a recording cut short keeps
// every tick done, and a full disk is found on the first row it refuses.
class TTicksFile {
public:
  explicit TTicksFile(const std::string &folder);
  ~TTicksFile();
  TTicksFile(const TTicksFile &) = delete;
  TTicksFile &operator=(const TTicksFile &) = delete;

  void Write(const std::string &row);
  void Close();

private:
  [[noreturn]] void Fail() const;

  std::string m_Name;
  std::FILE *m_File = nullptr;
};

struct TOutputs {
  std::vector<std::unique_ptr<TFrameSink>> Clips;
  std::vector<std::string> ClipNames;
  std::unique_ptr<TPngFrameWriter> Pictures;
  std::unique_ptr<TTicksFile> Ticks;

  std::vector<TFrameSink *> ClipSinks() const;
};

// Every output the options ask for; one that cannot be opened refuses the command line.
TOutputs OpenOutputs(const TRecorderOptions &options, const TCommandLine &commandLine);

// A number for ticks.csv: nine digits, enough for a single to read back exactly.
std::string CsvNumber(double value);

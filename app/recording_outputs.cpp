/*
 * Opens everything a recording writes before any frame is drawn. PrepareFolder makes the folder
 * and checks that it is writable. OpenOutputs opens the clips, then the PNG writer and ticks.csv,
 * and turns an Exception from any of them into a command-line refusal. TTicksFile writes and
 * flushes ticks.csv row by row, raising an Exception with the system's reason on any failure.
 * CsvNumber formats the numbers in those rows.
 */
#include "app/recording_outputs.h"

#include "platform/exception.h"
#include "platform/file_path.h"
#include "recorder/video_encoder.h"
#include "recorder/webp_animation.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// The clips the options ask for (--video, --animation), opened; their names in names.
std::vector<std::unique_ptr<TFrameSink>> OpenClips(const TRecorderOptions &options, std::vector<std::string> &names) {
  std::vector<std::unique_ptr<TFrameSink>> clips;
  if (!options.Video.empty()) {
    TVideoSettings settings;
    // This dereference requires that the video name has a format VideoFormatOf recognises.
    settings.Format = *VideoFormatOf(options.Video);
    settings.Rate = options.Rate;
    // The frame size is the drawn width and height; the clip size comes from the scale option and
    // may differ.
    settings.FrameWidth = options.Width;
    settings.FrameHeight = options.Height;
    settings.ClipWidth = options.Scale.Width;
    settings.ClipHeight = options.Scale.Height;
    settings.Alpha = options.Alpha;
    settings.Crf = options.Crf;
    settings.Preset = options.Preset;
    clips.push_back(std::make_unique<TVideoEncoder>(options.Video, settings));
    names.push_back(options.Video);
  }
  if (!options.Animation.empty()) {
    clips.push_back(std::make_unique<TWebPAnimation>(options.Animation, options.Rate, options.Scale.Width,
                                                     options.Scale.Height, options.Alpha));
    names.push_back(options.Animation);
  }
  return clips;
}

} // namespace

std::string PrepareFolder(const TCommandLine &commandLine, const std::string &folder) {
  std::error_code error;
  std::filesystem::path made;
  // Walks up from the folder while each path is missing: for "out/a/b" with only "out" present,
  // made ends as "out/a". When the folder already exists, made stays empty, so a later take-back
  // removes nothing.
  for (std::filesystem::path missing = folder; !missing.empty() && !std::filesystem::exists(missing, error);
       missing = missing.parent_path())
    made = missing;
  // Any error from the walk is overwritten here, so only creation and the checks below decide the
  // cause.
  std::filesystem::create_directories(folder, error);
  std::string cause;
  if (error)
    cause = error.message();
  else if (!std::filesystem::is_directory(folder, error))
    cause = "it is not a folder";
  else if (access(folder.c_str(), W_OK) != 0)
    cause = std::strerror(errno);
  if (!cause.empty())
    commandLine.Refuse("cannot write to folder '" + ShownName(folder) + "': " + cause);
  return made.string();
}

TTicksFile::TTicksFile(const std::string &folder) : m_Name(folder + "/ticks.csv") {
  // "w" truncates any ticks.csv already in the folder.
  m_File = std::fopen(m_Name.c_str(), "w");
  if (!m_File)
    Fail();
}

TTicksFile::~TTicksFile() {
  if (m_File)
    std::fclose(m_File);
}

void TTicksFile::Write(const std::string &row) {
  // Each row is flushed at once, so a full disk fails on the row it cannot take.
  if (std::fputs(row.c_str(), m_File) < 0 || std::fflush(m_File) != 0)
    Fail();
}

void TTicksFile::Close() {
  std::FILE *file = m_File;
  // The member is cleared before fclose, so the destructor never closes the file a second time,
  // even when Fail throws.
  m_File = nullptr;
  if (std::fclose(file) != 0)
    Fail();
}

// errno is read here, so it must still hold the failing call's value.
void TTicksFile::Fail() const { throw Exception("cannot write '" + ShownName(m_Name) + "': " + std::strerror(errno)); }

std::vector<TFrameSink *> TOutputs::ClipSinks() const {
  std::vector<TFrameSink *> sinks;
  sinks.reserve(Clips.size());
  for (const auto &clip : Clips)
    sinks.push_back(clip.get());
  return sinks;
}

TOutputs OpenOutputs(const TRecorderOptions &options, const TCommandLine &commandLine) {
  TOutputs outputs;
  try {
    outputs.Clips = OpenClips(options, outputs.ClipNames);
    if (!options.Folder.empty()) {
      outputs.Pictures = std::make_unique<TPngFrameWriter>(options.Folder, options.PngLevel, options.Alpha);
      outputs.Ticks = std::make_unique<TTicksFile>(options.Folder);
    }
  } catch (const Exception &error) {
    // Clips already opened are released before the refusal.
    outputs.Clips.clear();
    commandLine.Refuse(error.Message());
  }
  return outputs;
}

std::string CsvNumber(double value) {
  char text[32];
  // %g drops trailing zeros, so -2 is written as "-2" and 1.5 as "1.5".
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

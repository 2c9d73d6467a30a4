// titlefly-record --title FILE.title: records a title file (animation/title_player.h). The
// title's clock starts at 0 on the first frame and advances a frame time at each frame, and
// each picture is the title at its time, so a still and a frame of the same time are the same
// picture. With --data each row of a CSV file is recorded by a process of its own
// (app/title_batch.h).
#pragma once

#include "platform/command_line.h"
#include "recorder/recorder_options.h"

// Returns the program's exit status: 0, 1 when the recording failed, 128 + the signal that
// stopped it.
int RecordTitle(TCommandLine &commandLine, const TRecorderOptions &options);

// titlefly-record --title FILE.title --data ROWS.csv: one recording a row. The CSV file's
// header names fields of the title; each row gives them values. The outputs given are
// patterns: in each, {NAME} is the row's value of the column NAME, made safe as a file name
// (recorder/output_names.h), and {#} the row's number (1 for the first row under the header).
//
// Each row is recorded by a process of its own, the same program with the same options, the
// row's names and its values as --set; up to --jobs at once. A row that cannot be recorded (a
// value missing, one its field refuses, an output another row writes too) is reported with its
// line and left out, and the others still run. A line on standard error as each row ends.
#pragma once

#include "animation/title_reader.h"
#include "platform/command_line.h"
#include "recorder/recorder_options.h"

// Refuses (status 2) before any work what no row can be recorded with: a CSV file that cannot
// be read, a column the title does not declare, a pattern naming no column. Returns 0 when
// every row was recorded, 1 when one was not, 128 + the signal that stopped the batch.
int RecordRows(const TCommandLine &commandLine, const TRecorderOptions &options, const TTitle &title);

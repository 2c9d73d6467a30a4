/*
 * Records a title once for each row of a CSV data file by running this same program as a child
 * process per row. It first checks that every column is a field the title declares and that every
 * output pattern names only columns or {#}. It then builds each row's command, with the output
 * names filled from the row and one --set per column. RunProcesses runs these commands in
 * parallel, each result is reported as it finishes, and the exit status is 0, 1 when any row
 * failed, or 128 plus the stopping signal.
 */
#include "app/title_batch.h"

#include "app/stop_signals.h"
#include "app/title_fields.h"
#include "recorder/csv_table.h"
#include "recorder/output_names.h"
#include "recorder/process_pool.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

std::string ProgramPath() {
  char path[4096];
  // readlink adds no terminating NUL, so the string is built from the returned length; on failure
  // the plain program name is used.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "titlefly-record";
}

std::string Join(const std::vector<std::string> &names) {
  std::string text;
  for (const std::string &name : names)
    text += (text.empty() ? "" : ", ") + name;
  // An empty list is shown as "none".
  return text.empty() ? "none" : text;
}

// A child's messages without the program's name each line starts with, on one line.
std::string Reason(const std::string &errors) {
  // "titlefly-record: a\n\nb" becomes "a; b": the 17-character prefix is cut and empty lines
  // dropped.
  std::string reason;
  std::size_t at = 0;
  while (at < errors.size()) {
    std::size_t end = errors.find('\n', at);
    if (end == std::string::npos)
      end = errors.size();
    std::string line = errors.substr(at, end - at);
    if (line.starts_with("titlefly-record: "))
      line.erase(0, 17);
    if (!line.empty())
      reason += (reason.empty() ? "" : "; ") + line;
    at = end + 1;
  }
  return reason;
}

// Line is the row's line in the data file, Outputs is the list of shown output names used in
// progress messages, and Command is the child's full argument list.
struct TRowJob {
  int Line = 0;
  std::string Outputs;
  std::vector<std::string> Command;
};

} // namespace

int RecordRows(const TCommandLine &commandLine, const TRecorderOptions &options, const TTitle &title) {
  const std::string shown = ShownName(options.Data);
  TCsvTable table;
  try {
    table = ReadCsvFile(options.Data);
  } catch (const Exception &error) {
    commandLine.Refuse(error.Message());
  }
  const std::vector<TField> &fields = title.Animation.Fields();
  std::vector<std::string> declared;
  declared.reserve(fields.size());
  for (const TField &field : fields)
    declared.push_back(field.Name);
  const std::vector<std::string> &columns = table.Header.Values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string at =
        shown + ":" + std::to_string(table.Header.Line) + ":" + std::to_string(table.Header.Columns[i]);
    if (!FindField(fields, columns[i]))
      commandLine.Refuse(at + ": the title declares no field '" + columns[i] + "'; it declares " + Join(declared));
    // Only the earlier columns are searched, so a duplicate is reported at its second occurrence,
    // with that column's position.
    if (std::find(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(i), columns[i]) !=
        columns.begin() + static_cast<std::ptrdiff_t>(i))
      commandLine.Refuse(at + ": the column '" + columns[i] + "' is named twice");
  }
  if (table.Rows.empty())
    commandLine.Refuse(shown + ": no rows under the header");
  for (const std::size_t index : options.OutputArguments) {
    const std::string &pattern = options.Arguments[index];
    std::vector<std::string> names;
    try {
      names = PatternNames(pattern);
    } catch (const Exception &error) {
      commandLine.Refuse(error.Message());
    }
    for (const std::string &name : names)
      if (name != "#" && std::find(columns.begin(), columns.end(), name) == columns.end()) {
        std::string message = "'" + ShownName(pattern);
        message += "': {" + name + "} is not a column of ";
        message += shown + "; it has " + Join(columns);
        commandLine.Refuse(message);
      }
    // A pattern without names is allowed for a single row; with more rows, every child would write
    // the same file.
    if (names.empty() && table.Rows.size() > 1)
      commandLine.Refuse("'" + ShownName(pattern) + "' names no column: every row would write it (give it a {" +
                         columns.front() + "} or {#})");
  }

  const bool utf8 = TitleTextsAreUtf8(*title.Root);
  const std::string program = ProgramPath();
  std::vector<TRowJob> jobs;
  std::vector<int> failed;
  // Maps each filled output name to the first data line that writes it, across all rows.
  std::map<std::string, int> written;
  const auto refuseRow = [&](const std::string &where, int line, const std::string &why) {
    std::fprintf(stderr, "titlefly-record: %s: %s\n", where.c_str(), why.c_str());
    failed.push_back(line);
  };
  for (std::size_t r = 0; r < table.Rows.size(); ++r) {
    const TCsvRow &row = table.Rows[r];
    const std::string line = shown + ":" + std::to_string(row.Line);
    if (row.Values.size() != columns.size()) {
      refuseRow(line, row.Line,
                "expected " + std::to_string(columns.size()) + " values (" + Join(columns) + "), found " +
                    std::to_string(row.Values.size()));
      continue;
    }
    std::string why;
    std::size_t refused = 0;
    // The loop stops at the first refused value with refused one past that column; the value in
    // the second column leaves refused at 2, hence the index refused - 1.
    for (; refused < columns.size() && why.empty(); ++refused)
      why = RefusedFieldValue(*FindField(fields, columns[refused]), row.Values[refused], utf8);
    if (!why.empty()) {
      refuseRow(line + ":" + std::to_string(row.Columns[refused - 1]), row.Line, why);
      continue;
    }
    const auto valueOf = [&](const std::string &name) {
      // {#} is the row's 1-based position among the data rows, not its line in the file.
      if (name == "#")
        return std::to_string(r + 1);
      const auto column = std::find(columns.begin(), columns.end(), name) - columns.begin();
      return row.Values[static_cast<std::size_t>(column)];
    };
    TRowJob job;
    job.Line = row.Line;
    job.Command.push_back(program);
    std::string clash;
    for (std::size_t i = 0; i < options.Arguments.size(); ++i) {
      // Batch-only arguments are left out of the child's command; other non-output arguments are
      // copied as they are.
      if (std::find(options.BatchArguments.begin(), options.BatchArguments.end(), i) != options.BatchArguments.end())
        continue;
      const bool isOutput =
          std::find(options.OutputArguments.begin(), options.OutputArguments.end(), i) != options.OutputArguments.end();
      if (!isOutput) {
        job.Command.push_back(options.Arguments[i]);
        continue;
      }
      std::string name = FillPattern(options.Arguments[i], valueOf);
      // A name starting with '-' would read as an option.
      if (name.starts_with("-"))
        name.insert(0, "./");
      // The name is recorded even when this row is later refused, so a later row naming it also
      // clashes.
      const auto [place, added] = written.emplace(name, row.Line);
      if (!added && clash.empty())
        clash = "'" + ShownName(name) + "' is written by line " + std::to_string(place->second) + " too";
      job.Outputs += (job.Outputs.empty() ? "" : ", ") + ShownName(name);
      job.Command.push_back(name);
    }
    if (!clash.empty()) {
      refuseRow(line, row.Line, clash);
      continue;
    }
    // Every column is passed as a --set name=value pair, followed by --quiet so that only this
    // process reports progress.
    for (std::size_t c = 0; c < columns.size(); ++c) {
      job.Command.emplace_back("--set");
      job.Command.push_back(columns[c] + "=" + row.Values[c]);
    }
    job.Command.emplace_back("--quiet");
    jobs.push_back(std::move(job));
  }

  std::vector<std::vector<std::string>> commands;
  commands.reserve(jobs.size());
  for (const TRowJob &job : jobs)
    commands.push_back(job.Command);
  const int atOnce =
      options.Jobs > 0 ? options.Jobs : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  int finishedRows = 0;
  std::size_t recorded = 0;
  // The callback gets the job's index; finishedRows counts rows in the order they finish, so "n of
  // m" follows completion, not file order.
  const int stop = RunProcesses(commands, atOnce, [&](std::size_t index, const TProcessResult &result) {
    const TRowJob &job = jobs[index];
    ++finishedRows;
    const std::string line = shown + ":" + std::to_string(job.Line);
    if (result.Status == 0) {
      ++recorded;
      if (!options.Quiet)
        std::fprintf(stderr, "titlefly-record: %s: recorded %s (%d of %zu)\n", line.c_str(), job.Outputs.c_str(),
                     finishedRows, jobs.size());
      return;
    }
    const std::string reason = Reason(result.Errors);
    refuseRow(line, job.Line,
              (reason.empty() ? "failed" : reason) + " (status " + std::to_string(result.Status) + ", " +
                  std::to_string(finishedRows) + " of " + std::to_string(jobs.size()) + ")");
  });
  // Rows refused before running and rows whose child failed are appended at different times, so
  // the lines are sorted for the summary.
  std::sort(failed.begin(), failed.end());
  if (stop != 0) {
    // The row total includes rows refused before any child ran.
    std::fprintf(stderr, "titlefly-record: stopped by %s; %zu of %zu rows recorded\n", SignalName(stop), recorded,
                 table.Rows.size());
    return 128 + stop;
  }
  if (failed.empty()) {
    if (!options.Quiet)
      std::fprintf(stderr, "titlefly-record: %zu of %zu rows recorded\n", recorded, table.Rows.size());
    return 0;
  }
  std::string lines;
  for (const int line : failed)
    lines += (lines.empty() ? "" : ", ") + std::to_string(line);
  std::fprintf(stderr, "titlefly-record: %zu of %zu rows recorded; not recorded: %s line%s %s\n", recorded,
               table.Rows.size(), shown.c_str(), failed.size() == 1 ? "" : "s", lines.c_str());
  return 1;
}

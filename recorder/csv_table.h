// The rows of a CSV file (RFC 4180): a header row of names, then rows of values. Fields are
// separated by commas; a field in double quotes may hold commas, line breaks and doubled
// quotes. Lines end in CR LF or LF; a UTF-8 byte order mark at the start and blank lines are
// skipped.
#pragma once

#include "platform/exception.h"

#include <string>
#include <string_view>
#include <vector>

struct TCsvRow {
  // Where the row starts in the file, and where each of its values starts (columns count
  // bytes from 1).
  int Line = 0;
  std::vector<std::string> Values;
  std::vector<int> Columns;
};

struct TCsvTable {
  TCsvRow Header;
  std::vector<TCsvRow> Rows;
};

// Raises Exception "<file>:<line>:<column>: <what>" for quoting that is not CSV's (a quote
// inside an unquoted field, text after a closing quote, a quote left open), and for a file
// without a header row. Rows may hold any number of values: the caller checks them.
TCsvTable ParseCsv(std::string_view text, const std::string &file);
// The same from a file of at most maxBytes.
TCsvTable ReadCsvFile(const std::string &fileName, std::size_t maxBytes = std::size_t(64) << 20);

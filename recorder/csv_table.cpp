/*
 * Turns CSV text into a header row and data rows in one forward pass. TCsvReader walks the text
 * byte by byte and keeps the offset, line and column in step, so every stored column and every
 * error points at the right place. Read drives ReadRow, which calls ReadField once per value and
 * consumes the comma or line end between values. ReadCsvFile loads the whole file into memory
 * under a size limit and hands it to ParseCsv. Malformed quoting stops the parse with an Exception
 * that names the file, line and column.
 */
#include "recorder/csv_table.h"

#include "platform/command_line.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

class TCsvReader {
public:
  TCsvReader(std::string_view text, const std::string &file) : m_Text(text), m_File(file) {}

  TCsvTable Read() {
    // The byte order mark is skipped but still counted: it is three bytes, so the first value is
    // reported at column 4, since columns count bytes.
    if (m_Text.starts_with("\xEF\xBB\xBF")) {
      m_At = 3;
      m_Column = 4;
    }
    TCsvTable table;
    bool header = true;
    while (m_At < m_Text.size()) {
      // A line end where a row would start is a blank line: it makes no row, not even an empty
      // header.
      if (AtLineEnd()) {
        SkipLineEnd();
        continue;
      }
      TCsvRow row = ReadRow();
      if (header)
        table.Header = std::move(row);
      else
        table.Rows.push_back(std::move(row));
      header = false;
    }
    // Empty text, or text holding only blank lines and a byte order mark, leaves header still
    // true.
    if (header)
      Fail(m_Line, m_Column, "expected a header row naming the fields");
    return table;
  }

private:
  // A lone CR is not a line end, so an unquoted value keeps it as an ordinary byte.
  bool AtLineEnd() const {
    return m_Text[m_At] == '\n' || (m_Text[m_At] == '\r' && m_At + 1 < m_Text.size() && m_Text[m_At + 1] == '\n');
  }
  void SkipLineEnd() {
    m_At += m_Text[m_At] == '\r' ? 2 : 1;
    ++m_Line;
    m_Column = 1;
  }
  // Keeps the line and column in step with m_At. A LF can only be consumed here inside a quoted
  // value that spans lines; in a CR LF there, the CR counts as a column and the LF starts the new
  // line.
  void Advance() {
    if (m_Text[m_At] == '\n') {
      ++m_Line;
      m_Column = 1;
    } else {
      ++m_Column;
    }
    ++m_At;
  }

  TCsvRow ReadRow() {
    TCsvRow row;
    row.Line = m_Line;
    while (true) {
      // The column is taken before the value is read, so for a quoted value it points at the
      // opening quote. A line ending right after a comma gives a final empty value: "a,b," yields
      // three values.
      row.Columns.push_back(m_Column);
      row.Values.push_back(ReadField());
      if (m_At >= m_Text.size())
        break;
      if (AtLineEnd()) {
        SkipLineEnd();
        break;
      }
      // ReadField stops only at a comma, a line end or the end.
      Advance();
    }
    return row;
  }

  std::string ReadField() {
    std::string value;
    if (m_At < m_Text.size() && m_Text[m_At] == '"') {
      const int line = m_Line;
      const int column = m_Column;
      Advance();
      while (true) {
        // An unclosed quote is reported at the opening quote, saved before the value could run
        // over many lines.
        if (m_At >= m_Text.size())
          Fail(line, column, "a quoted value is not closed");
        if (m_Text[m_At] == '"') {
          Advance();
          // Two quotes in a row inside a quoted value stand for one: "a""b" gives a"b.
          if (m_At < m_Text.size() && m_Text[m_At] == '"') {
            value += '"';
            Advance();
            continue;
          }
          break;
        }
        value += m_Text[m_At];
        Advance();
      }
      // After the closing quote only a comma, a line end or the end of the text may follow, so
      // "ab"c fails here.
      if (m_At < m_Text.size() && m_Text[m_At] != ',' && !AtLineEnd())
        Fail(m_Line, m_Column, "expected a comma or the line's end after a closing quote");
      return value;
    }
    // An unquoted value runs to the next comma or line end, and its spaces are kept as they are.
    while (m_At < m_Text.size() && m_Text[m_At] != ',' && !AtLineEnd()) {
      if (m_Text[m_At] == '"')
        Fail(m_Line, m_Column,
             "a quote inside a value that does not start with one (write the value in quotes and "
             "the quote twice)");
      value += m_Text[m_At];
      Advance();
    }
    return value;
  }

  [[noreturn]] void Fail(int line, int column, const std::string &what) const {
    throw Exception(ShownName(m_File) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what);
  }

  std::string_view m_Text;
  // A reference, so the name must outlive the reader; ParseCsv keeps this true by using the reader
  // only within the call.
  const std::string &m_File;
  std::size_t m_At = 0;
  int m_Line = 1;
  int m_Column = 1;
};

} // namespace

TCsvTable ParseCsv(std::string_view text, const std::string &file) { return TCsvReader(text, file).Read(); }

TCsvTable ReadCsvFile(const std::string &fileName, std::size_t maxBytes) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file)
    throw Exception("cannot read '" + ShownName(fileName) + "': " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  // The last, short read fails but still sets gcount, so the second test keeps that chunk; the
  // loop ends on a read that gets nothing.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(file.gcount()));
    // The size is checked once per chunk, so at most maxBytes plus one chunk is held before
    // failing. The message gives maxBytes in whole MB, rounded down.
    if (text.size() > maxBytes)
      throw Exception("cannot read '" + ShownName(fileName) + "': it is larger than " + std::to_string(maxBytes >> 20) +
                      " MB");
  }
  // bad() tells a read error apart from the end of file, which also ends the loop.
  if (file.bad())
    throw Exception("cannot read '" + ShownName(fileName) + "': " + std::strerror(errno));
  return ParseCsv(text, fileName);
}

// The table files of the tool (drive logs, traces, the ons.bin source): a
// header line, then rows of as many fields. Blank lines and lines whose
// first non-blank character is '#' are skipped. Fields are separated by
// commas (a field in double quotes may hold commas and doubled quotes), or
// by the tab or ';' of a header that has one and no comma.
//
// Ownership: a CsvTable holds the open file, a block of it and one line,
// so that a log of any length is read in the same memory. A CsvRow is a
// copy; the fields of a CsvFields are views into that line, valid until the
// next read.
// Every failure throws a ToolError that names the file and line.
#ifndef KVRIL_TOOLS_SIM_CSVTABLE_H
#define KVRIL_TOOLS_SIM_CSVTABLE_H

#include <fstream>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace kvsim {

struct CsvRow {
  std::vector<std::string> fields;
  int line;           // 1-based
  std::string where;  // "file:line"
};

// A row read without a copy: for readers of long logs, which look at a few
// fields of every row.
struct CsvFields {
  std::vector<std::string_view> fields;
  int line;  // 1-based
};

class CsvTable {
 public:
  // Opens `path` ("-": standard input); its lines are read as the rows are.
  explicit CsvTable(const std::string& path);

  // Strips a UTF-8 byte-order mark from the file's first line; true when
  // there was one.
  bool StripByteOrderMark();
  // The header row: the first line neither blank nor a comment. With
  // `expected` it must be that text; without, a byte-order mark before it is
  // dropped (as spreadsheet exports begin). `text`, when given, receives the
  // header line as written.
  CsvRow Header(const char* expected = nullptr, std::string* text = nullptr);
  // The next row after the header, false at the end of the file. A row in
  // error throws, and the next call reads the row after it.
  bool Next(CsvRow* row);
  // The same, the fields left in the table's line.
  bool NextFields(CsvFields* row);
  // "file:line", as the messages name a row.
  std::string Where(int line) const;
  // ',', '\t' or ';', as the header shows.
  char Separator() const { return separator_; }

 private:
  // The next line into line_, without its line end; false at the end.
  bool ReadLine();
  void Fill();
  // The next line neither blank nor a comment into line_; false at the end.
  bool ReadContentLine();
  // Splits line_ into `fields`; quoted fields are unquoted in place.
  void Split(std::vector<std::string_view>& fields);
  // The same for a row, which must have as many fields as the header.
  void SplitRow(std::vector<std::string_view>& fields);

  std::string path_;
  std::ifstream file_;
  std::istream* in_;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);  // of the file, from start_ to end_
  size_t start_ = 0, end_ = 0;
  bool atEnd_ = false;
  // The current line, in buffer_ until the next read.
  struct Line {
    char* text;
    size_t size;
    std::string_view View() const { return std::string_view(text, size); }
  };
  Line line_{nullptr, 0};
  std::vector<std::string_view> views_;  // the fields of the line, for the rows that copy them
  int lineNumber_ = 0;    // of line_, 1-based
  bool pending_ = false;  // line_ is read but not yet taken
  char separator_ = ',';
  size_t fields_ = 0;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_CSVTABLE_H

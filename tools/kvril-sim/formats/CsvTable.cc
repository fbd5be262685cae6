#include "CsvTable.h"

#include "Error.h"
#include "Text.h"

namespace kvsim {
namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr size_t kUtf8BomSize = sizeof(kUtf8Bom) - 1;

bool StartsWithBom(const std::string& line) { return line.compare(0, kUtf8BomSize, kUtf8Bom) == 0; }

// A tab or ';' when the header has one and no comma, else ','.
char SeparatorOf(const std::string& header) {
  if (header.find(',') != std::string::npos) return ',';
  if (header.find('\t') != std::string::npos) return '\t';
  return header.find(';') != std::string::npos ? ';' : ',';
}

}  // namespace

CsvTable::CsvTable(const std::string& path) : path_(path), lines_(ReadLines(path)) {}

bool CsvTable::StripByteOrderMark() {
  if (lines_.empty() || !StartsWithBom(lines_[0])) return false;
  lines_[0].erase(0, kUtf8BomSize);
  return true;
}

CsvRow CsvTable::Header(const char* expected, std::string* text) {
  while (next_ < lines_.size() && IsBlankOrComment(lines_[next_])) ++next_;
  if (next_ == lines_.size()) {
    throw ToolError(path_ + ": empty: " +
                    (expected != nullptr ? "expected the header " + std::string(expected) : "expected a header row"));
  }
  std::string& line = lines_[next_];
  CsvRow header{{}, static_cast<int>(next_ + 1), At(path_, static_cast<int>(next_ + 1))};
  ++next_;
  if (expected != nullptr && line != expected) throw ToolError(header.where + ": expected the header " + expected);
  if (expected == nullptr && StartsWithBom(line)) line.erase(0, kUtf8BomSize);
  separator_ = SeparatorOf(line);
  header.fields = Split(line, header.where);
  fields_ = header.fields.size();
  if (text != nullptr) *text = line;
  return header;
}

bool CsvTable::Next(CsvRow* row) {
  while (next_ < lines_.size() && IsBlankOrComment(lines_[next_])) ++next_;
  if (next_ == lines_.size()) return false;
  row->line = static_cast<int>(next_ + 1);
  row->where = At(path_, row->line);
  // Past the row before it is split, so that a reader may go on after an
  // error in it.
  ++next_;
  row->fields = Split(lines_[next_ - 1], row->where);
  if (row->fields.size() != fields_) {
    throw ToolError(row->where + ": expected " + std::to_string(fields_) + " fields, found " +
                    std::to_string(row->fields.size()));
  }
  return true;
}

std::vector<std::string> CsvTable::Split(const std::string& line, const std::string& where) const {
  if (separator_ == ',') return SplitCsv(line, where);
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    size_t end = line.find(separator_, start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

}  // namespace kvsim

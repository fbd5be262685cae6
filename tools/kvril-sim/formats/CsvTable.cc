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

CsvTable::CsvTable(const std::string& path) : path_(path), in_(&OpenInput(path, file_)) {}

bool CsvTable::ReadLine() {
  if (pending_) {
    pending_ = false;
    return true;
  }
  if (!std::getline(*in_, line_)) {
    CheckRead(*in_, path_);
    return false;
  }
  ++lineNumber_;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  return true;
}

bool CsvTable::ReadContentLine() {
  while (ReadLine()) {
    if (!IsBlankOrComment(line_)) return true;
  }
  return false;
}

bool CsvTable::StripByteOrderMark() {
  if (lineNumber_ != 0 || !ReadLine()) return false;
  pending_ = true;
  if (!StartsWithBom(line_)) return false;
  line_.erase(0, kUtf8BomSize);
  return true;
}

CsvRow CsvTable::Header(const char* expected, std::string* text) {
  if (!ReadContentLine()) {
    throw ToolError(path_ + ": empty: " +
                    (expected != nullptr ? "expected the header " + std::string(expected) : "expected a header row"));
  }
  CsvRow header{{}, lineNumber_, At(path_, lineNumber_)};
  if (expected != nullptr && line_ != expected) throw ToolError(header.where + ": expected the header " + expected);
  if (expected == nullptr && StartsWithBom(line_)) line_.erase(0, kUtf8BomSize);
  separator_ = SeparatorOf(line_);
  header.fields = Split(line_, header.where);
  fields_ = header.fields.size();
  if (text != nullptr) *text = line_;
  return header;
}

// A row in error is already read, so that a reader may go on after it.
bool CsvTable::Next(CsvRow* row) {
  if (!ReadContentLine()) return false;
  row->line = lineNumber_;
  row->where = At(path_, row->line);
  row->fields = Split(line_, row->where);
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

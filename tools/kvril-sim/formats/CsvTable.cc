#include "CsvTable.h"

#include <cstring>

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
  CsvRow header{{}, lineNumber_, Where(lineNumber_)};
  if (expected != nullptr && line_ != expected) throw ToolError(header.where + ": expected the header " + expected);
  if (expected == nullptr && StartsWithBom(line_)) line_.erase(0, kUtf8BomSize);
  separator_ = SeparatorOf(line_);
  if (text != nullptr) *text = line_;
  std::vector<std::string_view> fields;
  Split(fields);
  header.fields.assign(fields.begin(), fields.end());
  fields_ = fields.size();
  return header;
}

// A row in error is already read, so that a reader may go on after it.
bool CsvTable::NextFields(CsvFields* row) {
  if (!ReadContentLine()) return false;
  row->line = lineNumber_;
  SplitRow(row->fields);
  return true;
}

bool CsvTable::Next(CsvRow* row) {
  if (!ReadContentLine()) return false;
  row->line = lineNumber_;
  row->where = Where(lineNumber_);
  std::vector<std::string_view> fields;
  SplitRow(fields);
  row->fields.assign(fields.begin(), fields.end());
  return true;
}

void CsvTable::SplitRow(std::vector<std::string_view>& fields) {
  Split(fields);
  if (fields.size() != fields_) {
    throw ToolError(Where(lineNumber_) + ": expected " + std::to_string(fields_) + " fields, found " +
                    std::to_string(fields.size()));
  }
}

std::string CsvTable::Where(int line) const { return At(path_, line); }

void CsvTable::Split(std::vector<std::string_view>& fields) {
  fields.clear();
  char* const text = line_.data();
  const size_t size = line_.size();
  size_t i = 0;
  if (separator_ != ',') {
    for (;;) {
      const void* found = std::memchr(text + i, separator_, size - i);
      size_t end = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - text) : size;
      fields.emplace_back(text + i, end - i);
      if (found == nullptr) return;
      i = end + 1;
    }
  }
  for (;;) {
    size_t start = i;
    if (i < size && text[i] == '"') {
      // A quoted field runs to the next quote that is not doubled; its text
      // is moved down over the quotes, so it stays a view into the line.
      size_t out = start;
      for (++i;; ++i) {
        if (i >= size) throw ToolError(Where(lineNumber_) + ": unterminated quoted field");
        if (text[i] != '"') {
          text[out++] = text[i];
        } else if (i + 1 < size && text[i + 1] == '"') {
          text[out++] = '"';
          ++i;
        } else {
          break;
        }
      }
      ++i;  // the closing quote
      if (i < size && text[i] != ',') throw ToolError(Where(lineNumber_) + ": text after a quoted field");
      fields.emplace_back(text + start, out - start);
    } else {
      // Fields are short: a loop finds their end sooner than memchr.
      while (i < size && text[i] != ',') ++i;
      fields.emplace_back(text + start, i - start);
    }
    if (i >= size) return;
    ++i;  // the comma
  }
}

}  // namespace kvsim

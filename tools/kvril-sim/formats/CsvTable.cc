#include "CsvTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Error.h"
#include "Text.h"

namespace kvsim {
namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr size_t kUtf8BomSize = sizeof(kUtf8Bom) - 1;

bool StartsWithBom(std::string_view line) { return line.substr(0, kUtf8BomSize) == kUtf8Bom; }

// The first `separator` at or after text[i], or size. Eight bytes are
// looked at a time (a word with a zero byte where the separator is): rows
// of long logs are most of the tool's reading.
size_t FieldEnd(const char* text, size_t i, size_t size, char separator) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  const uint64_t pattern = kOnes * static_cast<unsigned char>(separator);
  for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof(word));
    const uint64_t x = word ^ pattern;
    // The lowest byte flagged is the first zero byte of x.
    const uint64_t zero = (x - kOnes) & ~x & kHighs;
    if (zero != 0) return i + static_cast<size_t>(__builtin_ctzll(zero)) / 8;
  }
#endif
  while (i < size && text[i] != separator) ++i;
  return i;
}

// A tab or ';' when the header has one and no comma, else ','.
char SeparatorOf(std::string_view header) {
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
  for (;;) {
    const char* begin = buffer_.data() + start_;
    const size_t held = end_ - start_;
    const void* lineEnd = std::memchr(begin, '\n', held);
    if (lineEnd != nullptr) {
      size_t size = static_cast<size_t>(static_cast<const char*>(lineEnd) - begin);
      line_ = Line{buffer_.data() + start_, size};
      start_ += size + 1;
      break;
    }
    if (atEnd_) {
      if (held == 0) return false;
      line_ = Line{buffer_.data() + start_, held};  // the last line, without a line end
      start_ = end_;
      break;
    }
    Fill();
  }
  ++lineNumber_;
  if (line_.size > 0 && line_.text[line_.size - 1] == '\r') --line_.size;
  return true;
}

// More of the file after the part of a line held: the buffer grows only for
// a line longer than it.
void CsvTable::Fill() {
  std::copy(buffer_.begin() + static_cast<long>(start_), buffer_.begin() + static_cast<long>(end_), buffer_.begin());
  end_ -= start_;
  start_ = 0;
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  in_->read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
  end_ += static_cast<size_t>(in_->gcount());
  if (in_->gcount() == 0 || !*in_) {
    CheckRead(*in_, path_);
    atEnd_ = in_->eof() || in_->gcount() == 0;
  }
}

bool CsvTable::ReadContentLine() {
  while (ReadLine()) {
    if (!IsBlankOrComment(line_.View())) return true;
  }
  return false;
}

bool CsvTable::StripByteOrderMark() {
  if (lineNumber_ != 0 || !ReadLine()) return false;
  pending_ = true;
  if (!StartsWithBom(line_.View())) return false;
  line_.text += kUtf8BomSize;
  line_.size -= kUtf8BomSize;
  return true;
}

CsvRow CsvTable::Header(const char* expected, std::string* text) {
  if (!ReadContentLine()) {
    throw ToolError(path_ + ": empty: " +
                    (expected != nullptr ? "expected the header " + std::string(expected) : "expected a header row"));
  }
  CsvRow header{{}, lineNumber_, Where(lineNumber_)};
  if (expected != nullptr && line_.View() != expected) throw ToolError(header.where + ": expected the header " + expected);
  if (expected == nullptr && StartsWithBom(line_.View())) {
    line_.text += kUtf8BomSize;
    line_.size -= kUtf8BomSize;
  }
  separator_ = SeparatorOf(line_.View());
  if (text != nullptr) *text = std::string(line_.View());
  Split(views_);
  header.fields.assign(views_.begin(), views_.end());
  fields_ = views_.size();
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
  SplitRow(views_);
  row->fields.assign(views_.begin(), views_.end());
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
  // The vector keeps its fields from row to row: a row overwrites them.
  size_t count = 0;
  auto put = [&](const char* begin, size_t size) {
    if (count < fields.size()) {
      fields[count] = std::string_view(begin, size);
    } else {
      fields.emplace_back(begin, size);
    }
    ++count;
  };
  char* const text = line_.text;
  const size_t size = line_.size;
  const char separator = separator_;
  size_t i = 0;
  for (;;) {
    size_t start = i;
    if (separator == ',' && i < size && text[i] == '"') {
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
      put(text + start, out - start);
    } else {
      i = FieldEnd(text, i, size, separator);
      put(text + start, i - start);
    }
    if (i >= size) break;
    ++i;  // the separator
  }
  fields.resize(count);
}

}  // namespace kvsim

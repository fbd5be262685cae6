/*
 * Reads and writes whole files, splits lines into words and quotes them again, and holds the
 * string helpers for numbers, name suggestions and UTF-8. SplitWords undoes what AsWord and Quoted
 * produce, so a value with blanks, quotes or control bytes survives being written and read back; a
 * change to the escapes on one side needs the same change on the other. The path kStdio selects
 * standard input or output in place of a file. Failures are thrown as ToolErrors that start with
 * the path or with the position the caller passes as `where`.
 */
#include "Text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Error.h"

namespace kvsim {
namespace {

// Reads errno, so it has to be called right after the operation that failed.
std::string OpenError(const std::string& path, const char* what) {
  return path + ": cannot " + what + ": " + std::strerror(errno);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string starting after its opening quote at line[i].
std::string ReadQuoted(const std::string& line, size_t& i, const std::string& where) {
  // On return i stands just past the closing quote, where SplitWords goes on.
  std::string out;
  while (i < line.size()) {
    char c = line[i++];
    if (c == '"') return out;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // A backslash as the last character of the line has nothing to escape and ends in the
    // unterminated error below.
    if (i >= line.size()) break;
    char e = line[i++];
    switch (e) {
      case '\\':
        out.push_back('\\');
        break;
      case '"':
        out.push_back('"');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case '0':
        out.push_back('\0');
        break;
      case 'x': {
        // Digits past the end of the line count as -1, so a cut-off escape is rejected without
        // reading out of bounds. "\x4A" gives 4 * 16 + 10 = 74, the letter J.
        int hi = i < line.size() ? HexDigit(line[i]) : -1;
        int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
        if (hi < 0 || lo < 0) throw ToolError(where + ": \\x needs two hexadecimal digits");
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        throw ToolError(where + ": unknown escape \\" + std::string(1, e));
    }
  }
  throw ToolError(where + ": unterminated quoted string");
}

// Leaves out blanks, control bytes and everything from 0x7F up, as well as the three characters
// that mean something to SplitWords.
bool IsBareChar(unsigned char c) { return c > ' ' && c < 0x7F && c != '"' && c != '#' && c != '\\'; }

}  // namespace

std::vector<std::string> ReadLines(const std::string& path) {
  Bytes bytes = ReadBytes(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  std::string line;
  // A last line without a newline still counts, a final newline adds no empty line, and an empty
  // file gives no lines.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The result refers either to std::cin or to the caller's `file`, which must therefore outlive it.
std::istream& OpenInput(const std::string& path, std::ifstream& file) {
  if (path == kStdio) return std::cin;
  // A directory opens as a stream that reads nothing: say what it is.
  std::error_code ec;
  // With an error_code the test does not throw; a missing path counts as no directory and is
  // reported by the open below.
  if (std::filesystem::is_directory(path, ec)) throw ToolError(path + ": is a directory, not a file");
  file.open(path, std::ios::binary);
  if (!file) throw ToolError(OpenError(path, "open"));
  return file;
}

void CheckRead(const std::istream& in, const std::string& path) {
  // Tests bad() and not fail(), because reading up to the end of a file sets the fail bit without
  // any error.
  if (in.bad()) throw ToolError(OpenError(path, "read"));
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream file;
  std::istream& in = OpenInput(path, file);
  std::ostringstream content;
  // Inserting an empty input sets the fail bit of `content`, not of `in`, so an empty file gives
  // empty Bytes and no error.
  content << in.rdbuf();
  CheckRead(in, path);
  std::string text = content.str();
  return Bytes(text.begin(), text.end());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream file;
  if (path != kStdio) {
    file.open(path, std::ios::binary | std::ios::trunc);
    if (!file) throw ToolError(OpenError(path, "create"));
  }
  std::ostream& out = path == kStdio ? std::cout : file;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing here makes a full disk show up as an error; left to the destructor, a failed write
  // would go unnoticed.
  if (!out.flush()) throw ToolError(OpenError(path, "write"));
}

void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text.begin(), text.end())); }

void OverwriteText(const std::string& path, const std::string& text) {
  // Opened without O_TRUNC: the new text is laid over the old from offset 0 and the file is cut to
  // length at the end, so it is not emptied first. Until the cut, a reader may see new text
  // followed by an old tail.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t put = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    // An interrupted write is retried at the same offset and a short one continues where it
    // stopped; a write of 0 bytes counts as failure, which keeps the loop from spinning.
    ok = put > 0 || (put < 0 && errno == EINTR);
    done += put > 0 ? static_cast<size_t>(put) : 0;
  }
  ok = ok && ftruncate(fd, static_cast<off_t>(text.size())) == 0;
  // Saved before close(), which may change errno. An error from close() is reported only when
  // nothing failed earlier.
  int error = errno;
  if (fd >= 0 && close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) throw ToolError(path + ": cannot write: " + std::strerror(error));
}

std::string Trim(const std::string& text) { return std::string(Trimmed(text)); }

// The view points into the caller's text and must not outlive it; Trim returns a copy instead.
std::string_view Trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  if (text.empty() || (!blank(text.front()) && !blank(text.back()))) return text;
  size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IsBlankOrComment(std::string_view line) {
  std::string_view t = Trimmed(line);
  return t.empty() || t[0] == '#';
}

std::string CsvField(const std::string& text) {
  // Outer spaces are quoted too, since some CSV readers strip them. An inner quote is doubled: a"b
  // becomes "a""b".
  bool needsQuotes = text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!needsQuotes) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

// For the line: a "b c" # d, the result is the word a, marked unquoted, and the word b c, marked
// quoted. The mark lets a caller tell a quoted word from a bare one with the same text.
std::vector<Word> SplitWords(const std::string& line, const std::string& where) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      ++i;
      words.push_back(Word{ReadQuoted(line, i, where), true});
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#') {
        throw ToolError(where + ": text right after a quoted string");
      }
    } else {
      size_t start = i;
      // A '#' ends a bare word even without a blank before it: a#b yields a, and the rest is
      // comment.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#') {
        if (line[i++] == '"') throw ToolError(where + ": a quote inside a word (quote the whole word)");
      }
      words.push_back(Word{line.substr(start, i - start), false});
    }
  }
  return words;
}

std::string AsWord(const std::string& bytes) {
  // An empty value must be quoted, or it would vanish when the line is split again.
  bool bare = !bytes.empty();
  for (char c : bytes) bare = bare && IsBareChar(static_cast<unsigned char>(c));
  return bare ? bytes : Quoted(bytes);
}

std::string Quoted(const std::string& bytes, bool keepUtf8) {
  std::string out = "\"";
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // With keepUtf8, bytes from 0x80 up pass through unchecked; whether they form valid UTF-8
        // is for the caller to know.
        if ((c >= ' ' && c < 0x7F) || (keepUtf8 && c >= 0x80)) {
          out.push_back(static_cast<char>(c));
        } else {
          char hex[8];
          std::snprintf(hex, sizeof(hex), "\\x%02X", c);
          out += hex;
        }
    }
  }
  return out + "\"";
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf only measures and uses up `args`, so the second pass needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra 1 is for the terminator, which lands on the one the string already has.
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

long long ParseInt(const std::string& text, long long min, long long max, const std::string& what,
                   const std::string& where) {
  std::string range = " (expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + ")";
  std::string bad = where + ": bad " + what + " '" + text + "'" + range;
  // A bare "0x" is too short to count as hexadecimal and fails at the x as a decimal. Hexadecimal
  // takes no sign.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  size_t start = hex ? 2 : (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  if (start >= text.size()) throw ToolError(bad);
  unsigned long long magnitude = 0;
  for (size_t i = start; i < text.size(); ++i) {
    int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) throw ToolError(bad);
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<unsigned>(digit);
    // Checked after each digit: the magnitude is at most 2^40 before the next step, so times 16
    // plus a digit cannot overflow 64 bits. Larger values are refused even if `max` would allow
    // them.
    if (magnitude > (1ULL << 40)) throw ToolError(bad);
  }
  long long value = static_cast<long long>(magnitude);
  if (!hex && text[0] == '-') value = -value;
  if (value < min || value > max) throw ToolError(bad);
  return value;
}

size_t EditDistance(const std::string& a, const std::string& b) {
  // One row of the Levenshtein table is enough: row[j] is the distance from the part of `a` taken
  // so far to the first j characters of `b`. Two swapped letters cost 2, as from "jsno" to "json".
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      // `diagonal` keeps the previous row's value for j - 1, which row[j - 1] no longer holds
      // because this pass has overwritten it.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Returns "" if nothing is near enough or the name is itself known. Up to 2 edits are allowed, or
// a third of the candidate's length if that is more: 4 for 12 characters. On a tie the earlier
// candidate wins.
std::string Nearest(const std::string& name, const std::vector<std::string>& known) {
  const std::string* best = nullptr;
  size_t bestDistance = 0;
  for (const std::string& candidate : known) {
    size_t d = EditDistance(name, candidate);
    if (best == nullptr || d < bestDistance) {
      best = &candidate;
      bestDistance = d;
    }
  }
  // Close enough to be a slip of the keyboard or of letter case.
  if (best == nullptr || bestDistance == 0 || bestDistance > std::max<size_t>(2, best->size() / 3)) return "";
  return *best;
}

std::string NearestName(const std::string& name, const std::vector<std::string>& known) {
  std::string nearest = Nearest(name, known);
  return nearest.empty() ? "" : " (did you mean '" + nearest + "'?)";
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
  return text.empty() ? "(none)" : text;
}

// The width counts bytes, and longer text is kept whole.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// Gives the 1 to 4 bytes of the character at i, or 0 if it is malformed or cut off. i must be
// below text.size().
size_t Utf8Length(const std::string& text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  // Strict UTF-8: no overlong form (C0, C1, E0 80-9F, F0 80-8F), no
  // surrogate (ED A0-BF), nothing above U+10FFFF (F4 90-BF, F5-FF).
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  // Only the second byte has limits that depend on the first: E0 80 80 fails because 80 is below
  // A0. Later bytes need only be 80 to BF.
  unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
  unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return n;
}

bool IsUtf8(const std::string& text) {
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    n = Utf8Length(text, i);
    // Returning here is also what ends the loop, as a length of 0 would never move i forward.
    if (n == 0) return false;
  }
  return true;
}

}  // namespace kvsim

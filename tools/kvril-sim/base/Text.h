// Text helpers shared by the file formats: reading and writing files,
// CSV rows, whitespace-separated words with quoted strings, and integers.
// Every parse failure throws a ToolError that names the place given.
#ifndef KVRIL_TOOLS_SIM_TEXT_H
#define KVRIL_TOOLS_SIM_TEXT_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "ByteOrder.h"

namespace kvsim {

// The path that stands for standard input where a file is read, and for
// standard output where one is written.
inline constexpr char kStdio[] = "-";

// The lines of a text file, without their line ends ("\n" or "\r\n").
std::vector<std::string> ReadLines(const std::string& path);
Bytes ReadBytes(const std::string& path);
// `path` opened for reading into `file`, or standard input for kStdio: the
// stream to read. A directory or a file that cannot be opened throws.
std::istream& OpenInput(const std::string& path, std::ifstream& file);
// Throws the ToolError of a read of `path` that failed on `in`.
void CheckRead(const std::istream& in, const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
// Rewrites a file in place, cut to the new length, never first truncated to
// nothing: ext4 flushes a file truncated to nothing when it is closed, which
// for a file rewritten thousands of times costs more than the rest.
void OverwriteText(const std::string& path, const std::string& text);

std::string Trim(const std::string& text);
// The same, as a view into `text`.
std::string_view Trimmed(std::string_view text);
// True for an empty line or one whose first non-blank character is '#'.
bool IsBlankOrComment(std::string_view line);

// A field as a CSV row holds it, quoted when it needs to be.
std::string CsvField(const std::string& text);

// A word of a line of the text forms: either bare (no blank, '"' or '#') or
// a quoted string with the escapes \\ \" \n \r \t \0 and \xHH.
struct Word {
  std::string text;
  bool quoted;
};
// The words of a line; '#' outside a quoted string starts a comment.
std::vector<Word> SplitWords(const std::string& line, const std::string& where);
// Bytes written as a word: bare when that reads back the same, else quoted.
std::string AsWord(const std::string& bytes);
// Bytes shown in double quotes, control characters escaped; bytes from
// 0x80 on are escaped too unless `keepUtf8` (for names meant as UTF-8).
std::string Quoted(const std::string& bytes, bool keepUtf8 = false);

// The least number of one-byte insertions, deletions and substitutions
// that turn one text into the other.
size_t EditDistance(const std::string& a, const std::string& b);
// The known name nearest to `name` by edit distance when it is close enough
// to be a slip, else "".
std::string Nearest(const std::string& name, const std::vector<std::string>& known);
// " (did you mean 'x'?)" for the known name nearest to `name` by edit
// distance, when it is close enough to be a slip; else "".
std::string NearestName(const std::string& name, const std::vector<std::string>& known);

// The words joined by single blanks, or "(none)" when there are none.
std::string Joined(const std::vector<std::string>& items);
// The text, filled with blanks to at least `width` characters.
std::string Padded(std::string text, size_t width);
// The length of the well-formed UTF-8 sequence at text[i] (strict: no
// overlong form, surrogate or code point above U+10FFFF), 0 when there is
// none; and whether all of a text is such sequences.
size_t Utf8Length(const std::string& text, size_t i);
bool IsUtf8(const std::string& text);

// printf into a string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An integer from min to max: decimal with an optional sign, or 0x-hex.
// `what` names the value in the message.
long long ParseInt(const std::string& text, long long min, long long max, const std::string& what,
                   const std::string& where);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_TEXT_H

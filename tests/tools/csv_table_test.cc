// The table reader reads a line at a time: the line numbers, the byte-order
// mark, the line ends and the rows after one in error must come out as from
// the whole file.
#include "CsvTable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Error.h"

namespace kvsim {
namespace {

std::string FileOf(const std::string& text) {
  std::string path = ::testing::TempDir() + "csv-table-" + std::to_string(getpid()) + ".csv";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(CsvTable, RowsKeepTheirLineNumbersAcrossSkippedLinesAndLineEnds) {
  std::string path = FileOf("# export\r\n\r\ntime,lte\r\n1,-90\n\n  # a note\n2,-91\r\n3;x,-92");
  CsvTable table(path);
  CsvRow header = table.Header();
  EXPECT_EQ(header.line, 3);
  EXPECT_EQ(header.fields, (std::vector<std::string>{"time", "lte"}));
  const struct {
    int line;
    std::vector<std::string> fields;
  } want[] = {{4, {"1", "-90"}}, {7, {"2", "-91"}}, {8, {"3;x", "-92"}}};
  CsvRow row;
  for (const auto& w : want) {
    ASSERT_TRUE(table.Next(&row));
    EXPECT_EQ(row.line, w.line);
    EXPECT_EQ(row.fields, w.fields);
    EXPECT_EQ(row.where, path + ":" + std::to_string(w.line));
  }
  EXPECT_FALSE(table.Next(&row));
  std::remove(path.c_str());
}

TEST(CsvTable, ByteOrderMarkOnlyOnTheFirstLine) {
  std::string path = FileOf("\xEF\xBB\xBFtime;lte\n1;-90\n");
  CsvTable stripped(path);
  EXPECT_TRUE(stripped.StripByteOrderMark());
  EXPECT_EQ(stripped.Header("time;lte").line, 1);
  EXPECT_EQ(stripped.Separator(), ';');
  CsvTable bare(path);
  EXPECT_EQ(bare.Header().fields[0], "time");  // dropped before a header not given
  EXPECT_FALSE(bare.StripByteOrderMark());
  std::remove(path.c_str());
}

TEST(CsvTable, ReadingGoesOnAfterARowInError) {
  std::string path = FileOf("a,b\n1\n2,3\n");
  CsvTable table(path);
  table.Header();
  CsvRow row;
  EXPECT_THROW(table.Next(&row), ToolError);
  ASSERT_TRUE(table.Next(&row));
  EXPECT_EQ(row.line, 3);
  EXPECT_FALSE(table.Next(&row));
  std::remove(path.c_str());
}

// The file is read in blocks and each field's end found a word at a time:
// rows that straddle blocks, a line longer than a block, fields of every
// length up to past a word, quoted fields, and a last line without an end.
TEST(CsvTable, RowsComeOutWholeWhateverTheirLengthAndPlace) {
  std::vector<std::vector<std::string>> rows;
  std::string text = "a,b,c\n";
  for (size_t n = 0; n < 4000; ++n) {
    std::string first(n % 19, static_cast<char>('a' + n % 26));
    std::string quoted = n % 7 == 0 ? "say \"x,y\"" : "q" + std::to_string(n);
    rows.push_back({first, quoted, std::to_string(n)});
    text += first + ",\"" + (n % 7 == 0 ? "say \"\"x,y\"\"" : quoted) + "\"," + std::to_string(n) + "\n";
  }
  std::string longField(200 * 1024, 'z');
  rows.push_back({longField, "", "end"});
  text += longField + ",,end";
  std::string path = FileOf(text);
  CsvTable table(path);
  table.Header();
  CsvFields fields;
  for (const std::vector<std::string>& want : rows) {
    ASSERT_TRUE(table.NextFields(&fields));
    ASSERT_EQ(std::vector<std::string>(fields.fields.begin(), fields.fields.end()), want) << "line " << fields.line;
  }
  EXPECT_FALSE(table.NextFields(&fields));
  std::remove(path.c_str());
}

TEST(CsvTable, EmptyFileAndDirectoryFail) {
  std::string path = FileOf("\n# nothing\n");
  CsvTable empty(path);
  EXPECT_THROW(empty.Header(), ToolError);
  std::remove(path.c_str());
  EXPECT_THROW(CsvTable table(::testing::TempDir()), ToolError);
}

}  // namespace
}  // namespace kvsim

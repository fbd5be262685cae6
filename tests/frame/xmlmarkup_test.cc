// The pass over a cloud XML file's bytes reads a tag 64 bytes at once where
// it can: every tag is counted the same wherever it starts and ends against
// those 64 bytes, and wherever the file ends. Where no counts are asked
// for, the bound settles the files it can prove within the limits, and
// only those.
#include <gtest/gtest.h>

#include <string>

#include "formats/MarkupBound.h"
#include "formats/XmlMarkup.h"

namespace {

// " a0="1" a1="1" ..." with count attributes.
std::string Attrs(size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=\"1\"";
  return out;
}

TEST(XmlMarkup, TagsCountTheSameAcrossEveryWindowEdge) {
  struct Case {
    const char* name;
    std::string tag;
    size_t nodes;  // of the tag alone
    size_t most;
    kvril::Markup verdict;
  } const cases[] = {
      {"one attribute", "<r a=\"1\"/>", 2, 1, kvril::Markup::kWithinLimits},
      {"a start tag and its end tag", "<r a=\"1\" b=\"2\"></r>", 3, 2, kvril::Markup::kWithinLimits},
      {"'>', '=' and the other quote in values", "<r a=\"x>'=y\" b='\"<>=' c=\"1\"/>", 4, 3,
       kvril::Markup::kWithinLimits},
      {"a '>' quoted the other way after a first value", "<r a=\"1\" b='>\"'/>", 3, 2,
       kvril::Markup::kWithinLimits},
      {"single quotes first", "<r a='\"' b=\"'\" c='='/>", 4, 3, kvril::Markup::kWithinLimits},
      {"a value longer than 64 bytes", "<r a=\"" + std::string(100, '>') + "\" b=\"1\"/>", 3, 2,
       kvril::Markup::kWithinLimits},
      {"64 attributes", "<r" + Attrs(64) + "/>", 65, 64, kvril::Markup::kWithinLimits},
      {"65 attributes", "<r" + Attrs(65) + "/>", 66, 65, kvril::Markup::kTooManyAttributes},
      {"an end tag's attributes", "<r></r" + Attrs(3) + ">", 4, 3, kvril::Markup::kWithinLimits},
      {"a value the file ends in", "<r a=\"1\" b=\"2", 3, 2, kvril::Markup::kWithinLimits},
  };
  for (const Case& c : cases) {
    // "<a>" first: a window loaded at its tag holds the tag of the case at
    // every place against its end; the end of the file comes next to it
    // or 70 bytes on.
    for (size_t gap = 0; gap <= 70; ++gap) {
      for (size_t tail : {0, 70}) {
        const std::string bytes = "<a>" + std::string(gap, ' ') + c.tag + std::string(tail, ' ');
        kvril::MarkupCounts counts;
        const std::string where = std::string(c.name) + ", gap " + std::to_string(gap) + ", tail " + std::to_string(tail);
        EXPECT_EQ(kvril::PassMarkup(bytes.data(), bytes.size(), &counts), c.verdict) << where;
        EXPECT_EQ(kvril::PassMarkup(bytes.data(), bytes.size()), c.verdict) << where;
        if (c.verdict != kvril::Markup::kWithinLimits) continue;
        EXPECT_EQ(counts.nodes, 1 + c.nodes) << where;
        EXPECT_EQ(counts.mostAttributes, c.most) << where;
      }
    }
  }
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(MarkupBound, SettlesOnlyWhatTheExactPassAccepts) {
  struct Case {
    const char* name;
    std::string bytes;
    bool settled;
  } const cases[] = {
      {"a cloud file's shape",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- cloud -->\n<r>\n  <p group=\"a,b\">0</p>\n  <q/>\n</r>\n",
       true},
      {"single quotes throughout", "<r a='1'><s b='2'/></r>", true},
      {"a tag the file ends in", "<r a=\"1\" b=\"2", true},
      {"64 attributes, across blocks", "<a>" + std::string(40, ' ') + "<r" + Attrs(64) + "/>", true},
      {"65 attributes, across blocks", "<a>" + std::string(40, ' ') + "<r" + Attrs(65) + "/>", false},
      {"65 attributes in values that hold \"><\"", "<r" + Repeat(" a=\"><\"", 65) + "/>", false},
      {"a '<' first in its block, in a tag the file ends in", "<r" + std::string(62, ' ') + "<" + Attrs(70), false},
      {"'>' in a value", "<r a=\"x>y\"/>", false},
      {"'>' in a value that opens in the block before",
       "<r" + std::string(58, ' ') + " a=\"x>y\"" + Attrs(65) + "/>", false},
      {"'<' in a value", "<r a=\"x<y\"/>", false},
      {"'>' in a text, then markup", "<r>a > b</r>", false},
      {"'<' in a CDATA section", "<r><![CDATA[<]]></r>", false},
      {"both kinds of quote", "<r a=\"1\"/><s b='2'/>", false},
      {"an apostrophe in a comment", "<!-- don't --><r/>", false},
      {"2 n + 1 nodes at the limit", Repeat("<a/>", (kvril::kMaxXmlNodes - 1) / 2), true},
      {"2 n + 1 nodes past the limit", Repeat("<a/>", (kvril::kMaxXmlNodes - 1) / 2 + 1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kvril::MarkupSurelyWithinLimits(c.bytes.data(), c.bytes.size()), c.settled) << c.name;
    kvril::MarkupCounts counts;
    const kvril::Markup exact = kvril::PassMarkup(c.bytes.data(), c.bytes.size(), &counts);
    if (c.settled) {
      EXPECT_EQ(exact, kvril::Markup::kWithinLimits) << c.name;
    }
    EXPECT_EQ(kvril::PassMarkup(c.bytes.data(), c.bytes.size()), exact) << c.name;
  }
}

}  // namespace

// The pass over a cloud XML file's bytes reads a tag 64 bytes at once where
// it can: every tag is counted the same wherever it starts and ends against
// those 64 bytes, and wherever the file ends.
#include <gtest/gtest.h>

#include <string>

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
        if (c.verdict != kvril::Markup::kWithinLimits) continue;
        EXPECT_EQ(counts.nodes, 1 + c.nodes) << where;
        EXPECT_EQ(counts.mostAttributes, c.most) << where;
      }
    }
  }
}

}  // namespace

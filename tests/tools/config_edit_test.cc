// Settings set in the text of a feature file: what the library reads changes,
// everything else stays as written.
#include "ConfigEdit.h"

#include <gtest/gtest.h>

#include "Error.h"

namespace kvsim {
namespace {

// The order matters: keys a section lacks are appended in this order, smoothQueueSize before
// quickDescendMaxNum, as the expected texts show.
const ItemValues kItems{{"smoothQueueSize", "8"}, {"quickDescendMaxNum", "1"}};

// Both texts are compared whole, character by character, so quote style, indentation and a missing
// final newline are part of what is expected: an item written with single quotes must keep them
// round its new value.
struct Case {
  const char* what;
  const char* in;
  // The comment goes directly before the section. An added item takes the indentation of the items
  // already on lines of their own, and otherwise starts a new line two spaces deeper than the
  // section. Only a section that is newly made gets signalSmoothSwitch="1"; one that exists keeps
  // its own attributes.
  const char* out;
};

TEST(ConfigEdit, SetsWhatTheLibraryReadsAndKeepsTheRest) {
  // The first case shows how a key counts as missing: smoothQueueSize leads its item, so 5 becomes
  // 8, while quickDescendMaxNum="9" comes second in the same tag and stays, so an item with the
  // value 1 is appended for it. In the case with x and y, the 5 on x stands before the first item
  // and is left, but the 6 on y comes after it and becomes 8.
  const Case cases[] = {
      {"an item's first attribute is its key; a second one is not read, so it stays",
       "<r>\n  <signalSmooth>\n    <item smoothQueueSize='5' quickDescendMaxNum=\"9\"/>\n  </signalSmooth>\n</r>\n",
       "<r>\n  <!-- c -->\n  <signalSmooth>\n    <item smoothQueueSize='8' quickDescendMaxNum=\"9\"/>\n"
       "    <item quickDescendMaxNum=\"1\"/>\n  </signalSmooth>\n</r>\n"},
      {"every item of a key agrees (the last wins in the library); the second section is not read",
       "<r><signalSmooth>\n <item smoothQueueSize=\"5\"/>\n <item smoothQueueSize=\"6\"/>\n"
       " <item quickDescendMaxNum=\"3\"/>\n</signalSmooth>\n"
       "<signalSmooth><item smoothQueueSize=\"7\"/></signalSmooth></r>",
       "<r><!-- c --><signalSmooth>\n <item smoothQueueSize=\"8\"/>\n <item smoothQueueSize=\"8\"/>\n"
       " <item quickDescendMaxNum=\"1\"/>\n</signalSmooth>\n"
       "<signalSmooth><item smoothQueueSize=\"7\"/></signalSmooth></r>"},
      {"a section in a comment or deeper down is not the section",
       "<r>\n<!-- <signalSmooth> -->\n<x><signalSmooth/></x>\n  <signalSmooth a=\"1\"/>\n</r>",
       "<r>\n<!-- <signalSmooth> -->\n<x><signalSmooth/></x>\n  <!-- c -->\n  <signalSmooth a=\"1\">\n"
       "    <item smoothQueueSize=\"8\"/>\n    <item quickDescendMaxNum=\"1\"/>\n  </signalSmooth>\n</r>"},
      {"no section: one is added at the end of the root",
       "<?xml version=\"1.0\"?>\n<r>\n  <smsRetry smsRetrySwitch=\"1\"/>\n</r>\n",
       "<?xml version=\"1.0\"?>\n<r>\n  <smsRetry smsRetrySwitch=\"1\"/>\n  <!-- c -->\n"
       "  <signalSmooth signalSmoothSwitch=\"1\">\n    <item smoothQueueSize=\"8\"/>\n"
       "    <item quickDescendMaxNum=\"1\"/>\n  </signalSmooth>\n</r>\n"},
      {"a missing key goes after the last item, also one written with an end tag",
       "<r><signalSmooth>\n <item smoothQueueSize=\"5\"><![CDATA[x]]></item>\n</signalSmooth></r>",
       "<r><!-- c --><signalSmooth>\n <item smoothQueueSize=\"8\"><![CDATA[x]]></item>\n"
       " <item quickDescendMaxNum=\"1\"/>\n</signalSmooth></r>"},
      {"white space before a name, which tinyxml2 reads past (found by fuzzing: the root became \"</>\")",
       "<\f\nr/>",
       "<\f\nr>\n  <!-- c -->\n  <signalSmooth signalSmoothSwitch=\"1\">\n    <item smoothQueueSize=\"8\"/>\n"
       "    <item quickDescendMaxNum=\"1\"/>\n  </signalSmooth>\n</r>"},
      {"\"</m/>\" is an element to tinyxml2, not an end tag (found by fuzzing)",
       "<r></m/><signalSmooth></signalSmooth></r>",
       "<r></m/><!-- c --><signalSmooth>\n  <item smoothQueueSize=\"8\"/>\n"
       "  <item quickDescendMaxNum=\"1\"/></signalSmooth></r>"},
      {"a root and a section written so, opened to hold what is added",
       "</r/>",
       "<r>\n  <!-- c -->\n  <signalSmooth signalSmoothSwitch=\"1\">\n    <item smoothQueueSize=\"8\"/>\n"
       "    <item quickDescendMaxNum=\"1\"/>\n  </signalSmooth>\n</r>"},
      {"a section written so, with white space before its '/' (found by fuzzing)", "<r>\n  <\n/signalSmooth/>\n</r>",
       "<r>\n  <!-- c -->\n  <\nsignalSmooth>\n    <item smoothQueueSize=\"8\"/>\n    <item quickDescendMaxNum=\"1\"/>\n"
       "  </signalSmooth>\n</r>"},
      {"without an <item>, what is added goes after every child, which the library would read after it (found by "
       "fuzzing)",
       "<r><signalSmooth><i smoothQueueSize=\"5\"/></signalSmooth></r>",
       "<r><!-- c --><signalSmooth><i smoothQueueSize=\"5\"/>\n  <item smoothQueueSize=\"8\"/>\n"
       "  <item quickDescendMaxNum=\"1\"/></signalSmooth></r>"},
      {"white space before the names of the section and an item",
       "<r>< signalSmooth>< item smoothQueueSize=\"5\"/>< /signalSmooth></r>",
       "<r><!-- c -->< signalSmooth>< item smoothQueueSize=\"8\"/>\n"
       "  <item quickDescendMaxNum=\"1\"/>< /signalSmooth></r>"},
      {"from the first <item>, every child is an item to the library, whatever its name; none before it is (found "
       "by fuzzing)",
       "<r><signalSmooth><x smoothQueueSize=\"5\"/><item a=\"1\"/><y smoothQueueSize=\"6\"></y></signalSmooth></r>",
       "<r><!-- c --><signalSmooth><x smoothQueueSize=\"5\"/><item a=\"1\"/><y smoothQueueSize=\"8\"></y>\n"
       "  <item quickDescendMaxNum=\"1\"/></signalSmooth></r>"},
      {"an empty root",
       "<r/>\n",
       "<r>\n  <!-- c -->\n  <signalSmooth signalSmoothSwitch=\"1\">\n    <item smoothQueueSize=\"8\"/>\n"
       "    <item quickDescendMaxNum=\"1\"/>\n  </signalSmooth>\n</r>\n"},
  };
  // The "c" becomes the text of the inserted comment. A wrong result is reported under the case's
  // description and the loop goes on, but an exception ends the test at that case.
  for (const Case& c : cases) EXPECT_EQ(SetSignalSmoothItems(c.in, kItems, "c", "f.xml"), c.out) << c.what;
}

// A comment may not hold "--" nor end in "-" before "-->": a log named so is
// written apart, and the comment still reads back as one.
TEST(ConfigEdit, CommentsHoldNoDoubleHyphen) {
  // Three hyphens in a row need two spaces, giving "c- - -d". Replacing separate pairs in a single
  // pass would turn "---" into "- --" and leave a double hyphen behind.
  EXPECT_EQ(XmlComment("tune on a--b.csv, c---d.csv"), "<!-- tune on a- -b.csv, c- - -d.csv -->");
  // A final hyphen needs no change of its own, because the space written before the closing "-->"
  // already keeps them apart.
  EXPECT_EQ(XmlComment("ends-"), "<!-- ends- -->");
}

TEST(ConfigEdit, RefusesTextWithoutAWholeRoot) {
  // In turn: no text, a comment without a root, elements never closed, a tag cut off after its
  // attribute, and a comment never closed. None has a complete root in which a section could be
  // set or added.
  for (const char* in : {"", "<!-- only -->", "<r><signalSmooth>", "<r><item a=\"1\"", "<r><!-- open"}) {
    EXPECT_THROW(SetSignalSmoothItems(in, kItems, "c", "f.xml"), ToolError) << in;
  }
}

}  // namespace
}  // namespace kvsim

// The scan that says where a file tinyxml2 refuses is not well-formed: the
// first fault in words with its line, and nothing for what is well-formed
// however it is written (comments, CDATA, instructions, quoted '>').
#include "XmlScan.h"

#include <gtest/gtest.h>

namespace kvsim {
namespace {

struct Case {
  const char* what;
  const char* text;
  int line;
  const char* message;  // "" for no fault
  size_t size = 0;      // of a text with zero bytes; 0: up to the first
};

TEST(XmlScan, FindsTheFirstFaultInWords) {
  const Case cases[] = {
      {"well-formed, with every construct skipped",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r a=\"x>y\" b='/r>'>\n<!-- </q> -->\n<![CDATA[ </q> <x ]]>\n"
       "<e/><f></f>\n</r>\n",
       0, ""},
      {"mismatched end tag", "<r>\n  <a>\n  </b>\n</r>\n", 3,
       "the end tag </b> at line 3 does not match <a> opened at line 2"},
      {"end tag with none open", "<r/>\n</r>\n", 2, "the end tag </r> at line 2 closes no open element"},
      {"attribute twice", "<r>\n<i k=\"1\"\n   k=\"2\"/>\n</r>", 3, "the attribute 'k' is given twice on <i> at line 2"},
      {"value without its quote", "<r>\n<i k=\"1/>\n</r>\n", 2,
       "the value of the attribute 'k' on <i> at line 2 has no closing quote"},
      {"a '<' in a value", "<r>\n<i k=\"a<b\"/>\n</r>\n", 2,
       "the value of the attribute 'k' on <i> at line 2 has no closing quote before the next '<' (a '<' in a value "
       "is written &lt;)"},
      {"value not in quotes", "<r k=1/>", 1, "the value of the attribute 'k' on <r> at line 1 is not in quotes"},
      {"never closed", "<r>\n<a>\n", 2, "<a> opened at line 2 is never closed: the file ends first"},
      {"comment never closed", "<r>\n<!-- note\n</r>\n", 2, "a comment opened at line 2 is never closed"},
      {"a bare '<'", "<r>a < b</r>", 1, "a '<' at line 1 starts no tag (write &lt; for the character)"},
      {"UTF-16 with its mark", "\xFF\xFE<\0r\0/\0>\0", 0,
       "the file is in UTF-16: the library reads UTF-8: save it as UTF-8", 10},
  };
  for (const Case& c : cases) {
    // char_traits::length stops at the first zero byte, so without its explicit size the ten-byte
    // UTF-16 text would be cut to three bytes.
    std::string text(c.text, c.size != 0 ? c.size : std::char_traits<char>::length(c.text));
    XmlFault fault = FindXmlFault(text);
    EXPECT_EQ(fault.message, c.message) << c.what;
    EXPECT_EQ(fault.line, c.line) << c.what;
  }
}

TEST(XmlScan, TellsAnotherEncodingAndTheMostAttributes) {
  EXPECT_EQ(OtherEncoding("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>"), "ISO-8859-1");
  EXPECT_EQ(OtherEncoding("<?xml version=\"1.0\" encoding='UTF-8'?><r>\xC3\xA9</r>"), "");
  // Nothing is declared here, so the bytes decide: E9 opens a three-byte sequence in UTF-8, and
  // the 'r' after it is no continuation byte.
  EXPECT_EQ(OtherEncoding("<r>Op\xE9rateur</r>"), "not UTF-8");
  // ASCII is a subset of UTF-8, so a file declared us-ascii does not count as another encoding.
  EXPECT_EQ(OtherEncoding("<?xml version=\"1.0\" encoding=\"us-ascii\"?><r/>"), "");
  // The elements i and j both have three attributes; the earlier one wins the tie.
  CrowdedElement crowded = MostAttributes("<r a=\"1\">\n<i a=\"1\" b=\"2\" c=\"3\"/>\n<j a=\"1\" b=\"2\" c=\"3\"/>\n</r>");
  EXPECT_EQ(crowded.line, 2);
  EXPECT_EQ(crowded.name, "i");
  EXPECT_EQ(crowded.attributes, 3u);
}

}  // namespace
}  // namespace kvsim

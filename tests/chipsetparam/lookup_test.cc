// Lookups of chipset parameters: the selected value first, then the system
// property of the same name, then the caller's default.
#include <android/log.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrChipsetParam.h"
#include "LogCapture.h"

namespace {

using Strings = std::vector<std::string>;

// Loads a chipset file whose parameters hold the given default values.
void LoadParams(const kvtest::CloudRoot& root, const std::vector<std::pair<std::string, std::string>>& params) {
  // Names and values are inserted unescaped, so they must be free of markup characters.
  std::string xml = "<chipset><ParaList>";
  for (const auto& [name, value] : params) {
    xml += "<param group=\"" + name + "\"><prism group=\"default\">" + value + "</prism></param>";
  }
  root.WriteCloud("quarry/chipset_prop.xml", xml + "</ParaList></chipset>");
  // Expects one kept parameter per pair, so names must differ and values must not be empty. A
  // failed assertion leaves only this helper; the calling test goes on.
  ASSERT_EQ(KvrCloudPropXmlDecode(), static_cast<int>(params.size()));
}

// Reads into a heap buffer of exactly len bytes, so that a write beyond it
// is caught by the address sanitizer.
std::string Text(const char* name, int len, const char* def) {
  // The buffer starts uninitialised and the string is built up to the first zero byte, so the call
  // must terminate its result even when it cuts the text. len must be at least 1.
  std::unique_ptr<char[]> value(new char[len]);
  KvrGetParamConfig(name, value.get(), len, def);
  return std::string(value.get());
}

// "abc" needs four bytes with its terminator. At three it is passed over whole instead of being
// cut, and the lookup goes on to the default, or to the property once that is set. With room
// enough the selected value wins over the property again.
TEST(ParamLookup, SelectedValueMustFitTheBuffer) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  LoadParams(root, {{"p", "abc"}});
  EXPECT_EQ(Text("p", 4, "def"), "abc");
  EXPECT_EQ(Text("p", 3, "de"), "de");
  kvtest::SetProp("p", "xy");
  EXPECT_EQ(Text("p", 3, "de"), "xy");
  EXPECT_EQ(Text("p", 92, "de"), "abc");
}

TEST(ParamLookup, EmptyValueFallsBackToTheProperty) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  // The empty CDATA section counts as a value, so the decode keeps p, but the lookup treats the
  // empty text as none. A null default then gives an empty string.
  root.WriteCloud("quarry/chipset_prop.xml",
                  "<c><ParaList><param group=\"p\"><prism group=\"default\"><![CDATA[]]></prism></param>"
                  "</ParaList></c>");
  ASSERT_EQ(KvrCloudPropXmlDecode(), 1);
  EXPECT_EQ(Text("p", 92, "fallback"), "fallback");
  EXPECT_EQ(Text("p", 92, nullptr), "");
  kvtest::SetProp("p", "prop");
  EXPECT_EQ(Text("p", 92, "fallback"), "prop");
}

// The property fallback is cut to the caller's buffer rather than writing
// a whole property value into it.
TEST(ParamLookup, PropertyFallbackNeverOverrunsASmallBuffer) {
  kvtest::ResetHost();
  // With its terminator this value fills 92 bytes exactly. A buffer of 8 gets seven characters and
  // a buffer of 1 only the terminator; the default is cut in the same way, "default" to "def".
  const std::string longValue(91, 'v');
  kvtest::SetProp("p", longValue);
  EXPECT_EQ(Text("p", 1, "d"), "");
  EXPECT_EQ(Text("p", 8, "d"), longValue.substr(0, 7));
  EXPECT_EQ(Text("p", 92, "d"), longValue);
  EXPECT_EQ(Text("unset", 4, "default"), "def");
}

// Each of the eight calls logs one line, in call order. Lengths 0 and -5 pass the check of name
// and pointer and are refused when the buffer is to be cleared, hence the different text.
TEST(ParamLookup, BadArgumentsLeaveTheOutputUntouched) {
  kvtest::ResetHost();
  kvtest::LogCapture log;
  char value[8] = "keep";
  KvrGetParamConfig(nullptr, value, sizeof(value), "d");
  KvrGetParamConfig("p", nullptr, 8, "d");
  KvrGetParamConfig("p", value, 0, "d");
  KvrGetParamConfig("p", value, -5, "d");
  EXPECT_STREQ(value, "keep");
  int number = 7;
  KvrGetParamConfigInt("p", nullptr, 1);
  KvrGetParamConfigInt(nullptr, &number, 1);
  bool flag = true;
  KvrGetParamConfigBool(nullptr, &flag, false);
  KvrGetParamConfigBool("p", nullptr, false);
  EXPECT_EQ(number, 7);
  EXPECT_TRUE(flag);
  EXPECT_EQ(log.Texts(),
            (Strings{"KvrGetParamConfig, invalid input param name/value\n",
                     "KvrGetParamConfig, invalid input param name/value\n", "KvrGetParamConfig, memset_s fail\n",
                     "KvrGetParamConfig, memset_s fail\n", "KvrGetParamConfigInt, invalid input param name/value\n",
                     "KvrGetParamConfigInt, invalid input param name/value\n",
                     "KvrGetParamConfigBool, invalid input param name/value\n",
                     "KvrGetParamConfigBool, invalid input param name/value\n"}));
  for (const kvtest::LogLine& line : log.Lines()) EXPECT_EQ(line.priority, ANDROID_LOG_ERROR);
}

// The prefix chooses the base, so 010 is 8, and trailing text is ignored. Values within 64 bits
// keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, and the largest 64-bit value gives
// -1. Only a value beyond 64 bits counts as failed and takes the default, with a log line; "abc"
// converts to 0 and does not.
TEST(ParamLookup, IntConversion) {
  struct Case {
    const char* text;  // nullptr: no value at all
    int expected;
    bool logs;
  } cases[] = {
      {"0x1F", 31, false},
      {"010", 8, false},
      {"12abc", 12, false},
      {"abc", 0, false},
      {" -42", -42, false},
      {"4294967297", 1, false},
      {"-9223372036854775808", 0, false},
      {"9223372036854775807", -1, false},
      {"99999999999999999999", -3, true},
      {"-99999999999999999999", -3, true},
      {nullptr, -3, false},
  };
  for (const Case& c : cases) {
    kvtest::ResetHost();
    if (c.text != nullptr) kvtest::SetProp("p", c.text);
    kvtest::LogCapture log;
    int value = 0;
    KvrGetParamConfigInt("p", &value, -3);
    EXPECT_EQ(value, c.expected) << (c.text ? c.text : "(none)");
    if (c.logs) {
      EXPECT_EQ(log.Texts(), Strings{kvtest::Fmt("KvrGetParamConfigInt, failed to convert p, read value %s", c.text)});
      EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, log.Texts()[0]));
    } else {
      EXPECT_TRUE(log.Texts().empty()) << c.text;
    }
  }
  // The output starts at 5, which is none of the defaults, so a call that wrote nothing would be
  // noticed.
  for (int def : {-1, 300, 0}) {
    kvtest::ResetHost();
    int value = 5;
    KvrGetParamConfigInt("unset", &value, def);
    EXPECT_EQ(value, def);
  }
}

TEST(ParamLookup, IntPrefersTheSelectedValue) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  // The selected value gives 16, the property 3 and the default 1, so the result tells which
  // source was used.
  LoadParams(root, {{"p", "0x10"}});
  kvtest::SetProp("p", "3");
  int value = 0;
  KvrGetParamConfigInt("p", &value, 1);
  EXPECT_EQ(value, 16);
}

// Text beginning with lower-case "true" is true; other text goes by its number, so "yes" and "
// true" convert to 0 and are false. Each row with a text has a default opposite to the expected
// result, so falling back to it would fail the row.
TEST(ParamLookup, BoolConversion) {
  struct Case {
    const char* text;
    bool def;
    bool expected;
  } cases[] = {
      {"true", false, true},   {"trueish", false, true},
      {"TRUE", true, false},   {"True", true, false},
      {"false", true, false},  {"yes", true, false},
      {" true", true, false},  {"0", true, false},
      {"2", false, true},      {"-1", false, true},
      {"0x10", false, true},   {nullptr, true, true},
      {nullptr, false, false}, {"-99999999999999999999", false, true},
  };
  for (const Case& c : cases) {
    kvtest::ResetHost();
    if (c.text != nullptr) kvtest::SetProp("p", c.text);
    kvtest::LogCapture log;
    // Starts opposite to the expected result, so an output left unwritten fails the row.
    bool value = !c.expected;
    KvrGetParamConfigBool("p", &value, c.def);
    EXPECT_EQ(value, c.expected) << (c.text ? c.text : "(none)");
    EXPECT_TRUE(log.Texts().empty()) << (c.text ? c.text : "(none)");
  }
  // Here the number is too large to convert and the caller's default must come back; trying both
  // defaults rules out a fixed answer.
  for (bool def : {false, true}) {
    kvtest::ResetHost();
    kvtest::SetProp("p", "99999999999999999999");
    kvtest::LogCapture log;
    bool value = !def;
    KvrGetParamConfigBool("p", &value, def);
    EXPECT_EQ(value, def);
    EXPECT_TRUE(
        log.Has(ANDROID_LOG_ERROR, "KvrGetParamConfigBool, failed to convert p, read value 99999999999999999999"));
  }
}

}  // namespace

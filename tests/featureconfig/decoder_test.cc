// Decoding the feature configuration file into the store: band reload first,
// every section, the list walk, and the notification of signal smoothing.
#include <android/log.h>
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrFeatureConfig.h"
#include "KvrSignalSmooth.h"
#include "LogCapture.h"

namespace {

using Strings = std::vector<std::string>;
using Rules = std::map<int, Strings>;

constexpr char kFeatureFile[] = "brook/ril_feature_config.xml";
const Strings kBuiltInCauses = {"503", "3001"};
const Strings kBuiltInPlmns = {"46000", "46001", "46002", "46006", "46007", "46008", "46009"};
const Rules kBuiltInRules = {{8, {"732101", "74002"}}, {28, {"334050"}}};

// INT_MIN makes a call that writes nothing stand out from the small values expected of these keys.
int SignalInt(const char* key) {
  int value = INT_MIN;
  KvrGetSignalConfigInt(key, &value);
  return value;
}

// Reads attributes of both the config and the fusioncall sections, which share this one getter.
int CallInt(const char* key) {
  int value = INT_MIN;
  KvrGetCallSelfcureConfigInt(key, &value);
  return value;
}

Strings Debug(const kvtest::LogCapture& log) {
  Strings lines;
  for (const kvtest::LogLine& line : log.Lines()) {
    if (line.priority == ANDROID_LOG_DEBUG) lines.push_back(line.text);
  }
  return lines;
}

// The smoothing switch reads "persist.radio.signal_smooth" when it is
// recomputed, which only the notification after a decode does here: with
// the property at 0 the switch turns off exactly when the decode notified.
class FeatureDecode : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::SetProp("persist.radio.signal_smooth", "0"); }
  // Overwrites the one feature file and decodes it. The store is not reset between calls, so a
  // second Decode in a test works on what the first left.
  void Decode(const std::string& body) {
    root.WriteCloud(kFeatureFile, "<?xml version=\"1.0\"?>\n<ril_feature_config>" + body + "</ril_feature_config>");
    KvrDecodeConfigXml();
  }
  // With the property at 0 every later recomputation gives off again, so this tells whether any
  // decode of the test so far has notified, not which one.
  static bool Notified() { return !KvrIsSignalSmoothPropEnabled(); }

  // Members are built in declaration order and before SetUp runs, so the reset wipes neither
  // root's variable nor the property that SetUp sets.
  struct FreshHost {
    FreshHost() { kvtest::ResetHost(); }
  } fresh;  // before root, which sets the cloud variable
  kvtest::CloudRoot root;
};

// Leaves out "switch", which the tests that feed a changed value check themselves.
void ExpectBuiltInStore() {
  EXPECT_EQ(KvrGetCallConfigCauseArray(), kBuiltInCauses);
  EXPECT_EQ(KvrGetCallConfigPlmnArray(), kBuiltInPlmns);
  EXPECT_EQ(KvrGetSmsRetryCauseRuleSet(), kBuiltInRules);
  EXPECT_EQ(KvrGetFacNotSuppAsNoNwFeaturePlmnArray(), Strings{"7042"});
  EXPECT_EQ(KvrGetForceUssdOnePopFeaturePlmnArray(), Strings{"21403"});
  EXPECT_EQ(CallInt("timer"), 3);
  EXPECT_EQ(SignalInt("smoothQueueSize"), 8);
}

TEST_F(FeatureDecode, MissingFileEndsAfterTheBandReload) {
  // The root is named b: the band decoder goes by the bandInfoList child, not by the root's name.
  root.WriteCloud("quarry/BandInfo.xml",
                  "<b><bandInfoList><item band=\"7\" minDownlink=\"0\" maxDownlink=\"9\"/></bandInfoList></b>");
  kvtest::LogCapture log;
  KvrDecodeConfigXml();
  // The whole log in order: the band file's path comes before the report of the missing feature
  // file, which shows that the bands load first.
  EXPECT_EQ(log.Texts(),
            (Strings{"enter KvrDecodeConfigXml", "xmlFilePath is: " + root.Join("cellular_cloud/quarry/BandInfo.xml"),
                     "KvrDecodeConfigXml: cota->found != 1"}));
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrDecodeConfigXml: cota->found != 1"));
  std::vector<int> bands;
  KvrGetBandInfoByArfcn(5, bands);
  EXPECT_EQ(bands, std::vector<int>{7});
  ExpectBuiltInStore();
  EXPECT_FALSE(Notified());
}

TEST_F(FeatureDecode, NoCloudRootLogsTheNullRecord) {
  unsetenv("KVRIL_CUST_ROOT");
  kvtest::LogCapture log;
  KvrDecodeConfigXml();
  // The band decoder's early end does not stop this one, which goes on to report its own null
  // record.
  EXPECT_EQ(log.Texts(), (Strings{"enter KvrDecodeConfigXml", "KvrDecodeBandInfoXml: cota == nullptr",
                                  "KvrDecodeConfigXml: cota == nullptr"}));
  EXPECT_FALSE(Notified());
}

TEST_F(FeatureDecode, UnreadableFilesLeaveTheStoreAndDoNotNotify) {
  std::string deep = "<config switch=\"0\"/>";
  for (int i = 0; i < 1000; ++i) deep = "<ril_feature_config>" + deep + "</ril_feature_config>";
  // Empty, cut off, binary, without a root element, and too deep. The binary text gives its
  // length, 10, because the zero byte inside would otherwise end it.
  const std::vector<std::string> contents = {"", "<ril_feature_config><config switch=\"0\" timer=\"9\">",
                                             std::string("\x89PNG\r\n\x1a\n\0\x01", 10),
                                             "<?xml version=\"1.0\"?><!-- only a comment -->", deep};
  for (const std::string& content : contents) {
    root.WriteCloud(kFeatureFile, content);
    kvtest::LogCapture log;
    KvrDecodeConfigXml();
    EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrDecodeConfigXml, configInfo is NULL\n")) << content.substr(0, 40);
    // Two of the contents carry switch 0, so a decoder that stored values before refusing the file
    // would show here.
    EXPECT_EQ(CallInt("switch"), 1);
    ExpectBuiltInStore();
    EXPECT_FALSE(Notified());
  }
  kvtest::LogCapture log;
  root.WriteCloud(kFeatureFile, "<a>");
  KvrDecodeConfigXml();
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrDecodeConfigXml, docXml.LoadFile failed\n"));
}

TEST_F(FeatureDecode, RootWithoutKnownSectionsStillNotifies) {
  kvtest::LogCapture log;
  // Config with a capital is not the config section, so its switch 0 is ignored.
  Decode("<Config switch=\"0\"/><other/>");
  Strings debug = Debug(log);
  const Strings sections = {"No Call config exist.", "No sms retry config exist.", "No FusionCall config exist.",
                            "No FacNotSuppAsNoNwFeature config exist.", "No forceUssdOnePopFeature config exist."};
  // Guards the iterator subtraction below, which would be undefined on a shorter log.
  ASSERT_GE(debug.size(), sections.size());
  // Other debug lines may come before, so just the tail is compared; it also fixes the order in
  // which the sections are reported.
  EXPECT_EQ(Strings(debug.end() - sections.size(), debug.end()), sections);
  ExpectBuiltInStore();
  EXPECT_EQ(CallInt("switch"), 1);
  EXPECT_TRUE(Notified());
}

TEST_F(FeatureDecode, CallConfigListsChangeOnlyWhenPresent) {
  Decode("<config switch=\"0\" timer=\"7\"/>");
  EXPECT_EQ(CallInt("switch"), 0);
  EXPECT_EQ(CallInt("timer"), 7);
  EXPECT_EQ(KvrGetCallConfigCauseArray(), kBuiltInCauses);
  EXPECT_EQ(KvrGetCallConfigPlmnArray(), kBuiltInPlmns);

  kvtest::LogCapture log;
  // An empty failcause clears its list. The plmn walk starts at the first item, so the note is
  // skipped, and then takes any element name; the item without plmn is dropped and the repeated
  // 46011 kept. Only the first plmnlist and the first config count, so neither 99999 nor switch 5
  // is stored.
  Decode(
      "<config timer=\"8\"><failcause/><plmnlist>"
      "<note plmn=\"00000\"/><item plmn=\"46011\"/><item cause=\"1\"/><entry plmn=\"46012\"/><item plmn=\"46011\"/>"
      "</plmnlist><plmnlist><item plmn=\"99999\"/></plmnlist></config><config switch=\"5\"/>");
  EXPECT_EQ(log.Count(ANDROID_LOG_DEBUG, "QueryStringAttribute failed"), 1);  // "switch"
  EXPECT_EQ(CallInt("switch"), 0);
  EXPECT_EQ(CallInt("timer"), 8);
  EXPECT_EQ(KvrGetCallConfigCauseArray(), Strings{});
  EXPECT_EQ(KvrGetCallConfigPlmnArray(), (Strings{"46011", "46012", "46011"}));
}

// Beyond the int range a text keeps the low 32 bits of its long, as atoi.
TEST_F(FeatureDecode, IntTextsReadAsAtoi) {
  // 99999999999999999999 is clamped to the largest 64-bit long, whose low 32 bits are all ones:
  // -1. -99999999999 fits a long and sheds 23 times 2^32, which leaves -1215752191.
  const std::vector<std::pair<const char*, int>> cases = {{"12", 12},
                                                          {" -4x", -4},
                                                          {"+6", 6},
                                                          {"abc", 0},
                                                          {"", 0},
                                                          {"2147483647", INT_MAX},
                                                          {"-2147483648", INT_MIN},
                                                          {"4294967295", -1},
                                                          {"99999999999999999999", -1},
                                                          {"-99999999999", -1215752191}};
  for (const auto& [text, expected] : cases) {
    Decode(std::string("<config timer=\"") + text + "\"/>");
    EXPECT_EQ(CallInt("timer"), expected) << text;
  }
}

TEST_F(FeatureDecode, SignalSmoothItemsSetTheKeyOfTheirFirstAttribute) {
  // Replaces the 0 from SetUp, so that a switch found off at the end is due to the file and not to
  // the property.
  kvtest::SetProp("persist.radio.signal_smooth", "1");
  Decode(
      "<signalSmooth signalSmoothSwitch=\"1\"><note smoothQueueSize=\"99\"/>"
      "<item smoothQueueSize=\"10\" fastSmoothCycle=\"1\"/><item/><item newKey=\"4\"/>"
      "<entry signalSmoothSwitch=\"0\"/></signalSmooth>");
  EXPECT_EQ(SignalInt("smoothQueueSize"), 10);
  // The first item names this key in its second attribute, which is ignored, so the built-in 3
  // stays.
  EXPECT_EQ(SignalInt("fastSmoothCycle"), 3);
  EXPECT_EQ(SignalInt("newKey"), 4);
  // The entry after the first item prevails over the section's own signalSmoothSwitch of 1.
  EXPECT_EQ(SignalInt("signalSmoothSwitch"), 0);
  EXPECT_FALSE(KvrIsSignalSmoothPropEnabled());  // the notification read the new switch
}

// Unlike the call lists, the rule set is rebuilt by each smsRetry section: the first case, with no
// failcause, empties the built-in rules, and no case sees the rules of the one before.
TEST_F(FeatureDecode, SmsRetryRules) {
  struct Case {
    const char* name;
    const char* section;
    Rules rules;
    // Attributes looked for and not found: in the third case plmn on both items of code 6 and code
    // on the last failcause, in the fourth the section's own switch.
    int missingAttrLines;
  } cases[] = {
      {"switch only", "<smsRetry smsRetrySwitch=\"0\"/>", {}, 0},
      {"first rule of a code wins",
       "<smsRetry smsRetrySwitch=\"1\"><failcause code=\"8\"><plmnlist><item plmn=\"1\"/></plmnlist></failcause>"
       "<failcause code=\"8\"><plmnlist><item plmn=\"2\"/></plmnlist></failcause></smsRetry>",
       {{8, {"1"}}},
       0},
      {"rules without code or plmn are dropped",
       "<smsRetry smsRetrySwitch=\"1\"><failcause code=\"5\"/>"
       "<failcause code=\"6\"><plmnlist><item/><item cause=\"x\"/></plmnlist></failcause>"
       "<failcause code=\"-1\"><plmnlist><item plmn=\"3\"/></plmnlist></failcause>"
       "<failcause><plmnlist><item plmn=\"4\"/></plmnlist></failcause></smsRetry>",
       {},
       3},
      {"list walk over failcause",
       "<smsRetry><other code=\"1\"><plmnlist><item plmn=\"x\"/></plmnlist></other>"
       "<failcause code=\"2\"><plmnlist><item plmn=\"a\"/><x plmn=\"b\"/></plmnlist></failcause>"
       "<rule code=\"3\"><plmnlist><item plmn=\"c\"/></plmnlist></rule></smsRetry>",
       {{2, {"a", "b"}}, {3, {"c"}}},
       1},
  };
  for (const Case& c : cases) {
    kvtest::LogCapture log;
    Decode(c.section);
    // In the last case the walk starts at the first failcause, so code 1 is skipped, and then
    // accepts the element named rule, giving codes 2 and 3.
    EXPECT_EQ(KvrGetSmsRetryCauseRuleSet(), c.rules) << c.name;
    EXPECT_EQ(log.Count(ANDROID_LOG_DEBUG, "QueryStringAttribute failed"), c.missingAttrLines) << c.name;
  }
}

TEST_F(FeatureDecode, FeaturePlmnLists) {
  kvtest::LogCapture log;
  Decode(
      "<fusioncall fusioncall_switch=\"1\"/>"
      "<FacNotSuppAsNoNwFeature FacNotSuppAsNoNwFeatureSwitch=\"0\"><plmnlist>"
      "<item plmn=\"74002\"/><item plmn=\"33\"/><item plmn=\"334\"/><item plmn=\"732101\"/><item/>"
      "<item plmn=\"00101\"/></plmnlist></FacNotSuppAsNoNwFeature>"
      "<forceUssdOnePopFeature forceUssdOnePopFeatureSwitch=\"0\"><plmnlist><item plmn=\"74002\"/>"
      "<item plmn=\"33\"/></plmnlist></forceUssdOnePopFeature>");
  EXPECT_EQ(CallInt("fusioncall_switch"), 1);
  // MCC and MNC are joined as numbers, which drops leading zeros: 74002 is 740 and 2, so 7402;
  // 00101 is 1 and 1, so 11; 334 has no MNC and gets 0. The text 33 is too short for an MCC and is
  // skipped.
  EXPECT_EQ(KvrGetFacNotSuppAsNoNwFeaturePlmnArray(), (Strings{"7402", "3340", "732101", "11"}));
  // This list keeps the texts as written, even the two-character 33.
  EXPECT_EQ(KvrGetForceUssdOnePopFeaturePlmnArray(), (Strings{"74002", "33"}));
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "add mcc 740 mnc 2"));
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "add mcc 334 mnc 0"));
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "skip plmn 33, shorter than 3 characters"));
  // The item without plmn is passed over without this message.
  EXPECT_EQ(log.Count(ANDROID_LOG_DEBUG, "QueryStringAttribute failed"), 0);

  // Without their plmnlist the lists keep what the last decode left.
  Decode("<FacNotSuppAsNoNwFeature/><forceUssdOnePopFeature><plmnList/></forceUssdOnePopFeature>");
  // plmnList with a capital L is not plmnlist, so it counts as absent too.
  EXPECT_EQ(KvrGetFacNotSuppAsNoNwFeaturePlmnArray(), (Strings{"7402", "3340", "732101", "11"}));
  EXPECT_EQ(KvrGetForceUssdOnePopFeaturePlmnArray(), (Strings{"74002", "33"}));
}

TEST_F(FeatureDecode, LaterDecodeMergesOverTheEarlierOne) {
  Decode(
      "<config timer=\"9\"><failcause><item cause=\"1\"/></failcause></config>"
      "<signalSmooth><item smoothQueueSize=\"5\"/></signalSmooth>");
  // Names neither timer nor failcause nor smoothQueueSize, so the checks below tell a merge from a
  // fresh store, which would give timer 3 and queue size 8.
  Decode("<config switch=\"0\"/><signalSmooth><item quickAscendCriteria=\"2\"/></signalSmooth>");
  EXPECT_EQ(CallInt("timer"), 9);
  EXPECT_EQ(CallInt("switch"), 0);
  EXPECT_EQ(KvrGetCallConfigCauseArray(), Strings{"1"});
  EXPECT_EQ(SignalInt("smoothQueueSize"), 5);
  EXPECT_EQ(SignalInt("quickAscendCriteria"), 2);
}

}  // namespace

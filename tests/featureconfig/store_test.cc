// The feature store right after load: every test runs in a fresh process.
#include <android/log.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "KvrFeatureConfig.h"
#include "LogCapture.h"

namespace {

using Strings = std::vector<std::string>;

// Each key is read by its own call into a fresh variable, so a failure names the one setting that
// differs and the rest are still checked.
TEST(FeatureStore, SignalSettingsHaveBuiltInValues) {
  const std::vector<std::pair<const char*, int>> expected = {
      {"signalSmoothSwitch", 1},   {"slowSmoothCycle", 6},      {"fastSmoothCycle", 3},
      {"smoothQueueSize", 8},      {"quickAscendCriteria", 3},  {"quickDescendCriteria", -5},
      {"quickDescendMaxNum", 6},   {"GoodSignalThresh", 105},   {"PoorSignalThresh", 120},
      {"descendReportCriteria", -5}, {"ascendReportCriteria", 0}};
  for (const auto& [key, value] : expected) {
    // The preset matches no expected value, so a call that writes nothing fails the comparison
    // instead of passing by chance.
    int got = INT_MIN;
    KvrGetSignalConfigInt(key, &got);
    EXPECT_EQ(got, value) << key;
  }
}

TEST(FeatureStore, CallSelfcureSettingsHaveBuiltInValues) {
  for (const auto& [key, value] : std::vector<std::pair<const char*, int>>{
           {"switch", 1}, {"timer", 3}, {"fusioncall_switch", 0}}) {
    // A preset of 0 would hide a missing "fusioncall_switch", whose expected value is 0.
    int got = INT_MIN;
    KvrGetCallSelfcureConfigInt(key, &got);
    EXPECT_EQ(got, value) << key;
  }
}

TEST(FeatureStore, MissingKeyLeavesPresetAndLogs) {
  kvtest::LogCapture log;
  // One variable goes through all three misses, so 42 at the end shows that none of them wrote a
  // default such as 0 or -1.
  int value = 42;
  KvrGetSignalConfigInt("timer", &value);  // lives in the other map
  KvrGetSignalConfigInt("SmoothQueueSize", &value);  // case differs
  KvrGetCallSelfcureConfigInt("smoothQueueSize", &value);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(log.Texts(), (Strings{"No value found for timer", "No value found for SmoothQueueSize",
                                  "No value found for smoothQueueSize"}));
  EXPECT_EQ(log.Count(ANDROID_LOG_DEBUG, "No value found for timer"), 1);
}

TEST(FeatureStore, ListsHaveBuiltInContentsInOrder) {
  EXPECT_EQ(KvrGetCallConfigCauseArray(), (Strings{"503", "3001"}));
  EXPECT_EQ(KvrGetCallConfigPlmnArray(), (Strings{"46000", "46001", "46002", "46006", "46007", "46008", "46009"}));
  EXPECT_EQ(KvrGetFacNotSuppAsNoNwFeaturePlmnArray(), (Strings{"7042"}));
  EXPECT_EQ(KvrGetForceUssdOnePopFeaturePlmnArray(), (Strings{"21403"}));
  auto rules = KvrGetSmsRetryCauseRuleSet();
  // This has to stop the test on a wrong size, because begin() is dereferenced next and an empty
  // set has no first entry.
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules.begin()->first, 8);
  // Indexing a missing key adds an empty list to this local copy, so a lost rule shows up as a
  // mismatch here.
  EXPECT_EQ(rules[8], (Strings{"732101", "74002"}));
  EXPECT_EQ(rules[28], (Strings{"334050"}));
}

TEST(FeatureStore, ReturnedCopiesAreIndependent) {
  auto causes = KvrGetCallConfigCauseArray();
  causes.clear();
  auto rules = KvrGetSmsRetryCauseRuleSet();
  rules[8].push_back("x");
  rules.erase(28);
  EXPECT_EQ(KvrGetCallConfigCauseArray().size(), 2u);
  // If the copies shared their lists, the "x" appended above would make this 3.
  EXPECT_EQ(KvrGetSmsRetryCauseRuleSet()[8].size(), 2u);
  EXPECT_EQ(KvrGetSmsRetryCauseRuleSet().count(28), 1u);
}

}  // namespace

// Smoothing parameters from the feature configuration file: the caches and
// the process-wide settings pick them up whichever comes first, the slot
// initialisation or the decode.
#include <android/log.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "HostEnv.h"
#include "KvrFeatureConfig.h"
#include "KvrSignalSmooth.h"
#include "LogCapture.h"
#include "SmoothTest.h"

namespace {

using kvtest::kInv;
using kvtest::Measure;
using Signal = KvrRilSignalStrength;

class SmoothConfig : public ::testing::Test {
 protected:
  // Writes a file whose signalSmooth section holds one item per setting.
  void Decode(const std::vector<std::pair<std::string, int>>& settings, const std::string& switchAttr = "") {
    std::string body = "<signalSmooth" + switchAttr + ">";
    for (const auto& [key, value] : settings) body += "<item " + key + "=\"" + std::to_string(value) + "\"/>";
    body += "</signalSmooth>";
    root.WriteCloud("brook/ril_feature_config.xml", "<?xml version=\"1.0\"?>\n<ril_feature_config>" + body +
                                                        "</ril_feature_config>");
    KvrDecodeConfigXml();
  }

  struct FreshHost {
    FreshHost() { kvtest::ResetHost(); }
  } fresh;  // before root, which sets the cloud variable
  kvtest::CloudRoot root;
};

TEST_F(SmoothConfig, WindowOfOneFollowsEachValue) {
  KvrInitSignalSmoothProcessor(0);
  Decode({{"smoothQueueSize", 1}});
  EXPECT_EQ(Measure(100, kInv), (Signal{100, kInv, true, 6}));
  EXPECT_EQ(Measure(102, kInv), (Signal{102, kInv, false, 6}));  // [102]; eight would give 101
  EXPECT_EQ(Measure(103, kInv), (Signal{103, kInv, false, 6}));
}

TEST_F(SmoothConfig, WindowLengthBelowOneIsTakenAsOne) {
  for (int length : {0, -3, INT_MIN}) {
    kvtest::LogCapture log;
    KvrInitSignalSmoothProcessor(1);
    Decode({{"smoothQueueSize", length}});
    for (int rat : {0, 1}) {
      EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR,
                          kvtest::Fmt("RILH[1] rat[%d] smoothQueueSize %d out of range, using 1", rat, length)));
    }
    EXPECT_EQ(Measure(100, 100, 1), (Signal{100, 100, true, 6}));
    EXPECT_EQ(Measure(102, 101, 1), (Signal{102, 101, false, 6}));
    EXPECT_EQ(Measure(103, 102, 1), (Signal{103, 102, false, 6}));
  }
}

// A huge configured window is capped at 64 entries, so the cost of a
// measurement stays bounded.
TEST_F(SmoothConfig, WindowLengthIsCapped) {
  kvtest::LogCapture log;
  Decode({{"smoothQueueSize", 1000000}});
  KvrInitSignalSmoothProcessor(0);
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "RILH[0] rat[0] smoothQueueSize 1000000 out of range, using 64"));
  EXPECT_EQ(Measure(100, kInv), (Signal{100, kInv, true, 6}));
  for (int i = 1; i < 64; ++i) Measure(100, kInv);  // [100 x64]
  for (int i = 0; i < 63; ++i) Measure(101, kInv);  // [100, 101 x63] = 100
  EXPECT_EQ(Measure(101, kInv), (Signal{101, kInv, false, 6}));  // [101 x64]; a longer window would give 100
}

TEST_F(SmoothConfig, DecodeBeforeInitReachesTheNewCaches) {
  Decode({{"quickDescendMaxNum", 2}, {"quickAscendCriteria", 10}});
  KvrInitSignalSmoothProcessor(0);
  EXPECT_EQ(Measure(100, kInv), (Signal{100, kInv, true, 6}));
  EXPECT_EQ(Measure(90, kInv), (Signal{95, kInv, true, 6}));    // delta 10 is no quick ascend: [100,90]
  EXPECT_EQ(Measure(110, kInv), (Signal{95, kInv, false, 6}));  // held 1 of 2
  EXPECT_EQ(Measure(112, kInv), (Signal{111, kInv, true, 3}));  // released after two
}

TEST_F(SmoothConfig, DecodeAfterInitUpdatesExistingCaches) {
  KvrInitSignalSmoothProcessor(0);
  KvrInitSignalSmoothProcessor(1);
  EXPECT_EQ(Measure(100, kInv, 1), (Signal{100, kInv, true, 6}));
  Decode({{"quickDescendMaxNum", 1}, {"quickDescendCriteria", -20}});
  EXPECT_EQ(Measure(110, kInv, 1), (Signal{105, kInv, false, 3}));  // delta -10 now ordinary: [100,110]
  EXPECT_EQ(Measure(130, kInv, 1), (Signal{130, kInv, true, 3}));   // delta -30: released at once
}

TEST_F(SmoothConfig, ProcessWideSettings) {
  KvrInitSignalSmoothProcessor(0);
  Decode({{"smoothQueueSize", 1},
          {"GoodSignalThresh", 90},
          {"slowSmoothCycle", 10},
          {"fastSmoothCycle", 2},
          {"ascendReportCriteria", 2},
          {"descendReportCriteria", -2}});
  EXPECT_EQ(Measure(95, kInv), (Signal{95, kInv, true, 2}));    // 95 is no good signal now
  EXPECT_EQ(Measure(93, kInv), (Signal{93, kInv, false, 2}));   // d = 2 is not above 2
  EXPECT_EQ(Measure(92, kInv), (Signal{92, kInv, true, 2}));    // d = 3
  EXPECT_EQ(Measure(94, kInv), (Signal{94, kInv, false, 2}));   // d = -2 is not below -2
  EXPECT_EQ(Measure(95, kInv), (Signal{95, kInv, true, 2}));    // d = -3
  EXPECT_EQ(Measure(kInv, 89), (Signal{kInv, 89, true, 10}));   // 89 is good
}

TEST_F(SmoothConfig, SeedingFollowsTheGoodSignalThreshold) {
  KvrInitSignalSmoothProcessor(0);
  Decode({{"GoodSignalThresh", 90}});
  EXPECT_EQ(Measure(kInv, 95), (Signal{kInv, 95, true, 3}));
  EXPECT_EQ(Measure(110, kInv), (Signal{110, kInv, true, 3}));  // 95 is above 90: no seed; with 105, [95,110] = 102
}

TEST_F(SmoothConfig, SwitchFromTheFile) {
  for (int value : {0, 2, -1}) {
    Decode({}, " signalSmoothSwitch=\"" + std::to_string(value) + "\"");
    EXPECT_FALSE(KvrIsSignalSmoothPropEnabled()) << value;
  }
  Decode({}, " signalSmoothSwitch=\"1\"");
  EXPECT_TRUE(KvrIsSignalSmoothPropEnabled());
}

}  // namespace

// One slot through a realistic run: a fade on LTE, NR coming up and LTE
// going away, the hand-back to LTE, a dropout and the recovery. Expected
// values are worked out by hand from the smoothing rules (default settings:
// window 8, quick ascend above 3, descend at or below -5, release after 6,
// report on d > 0 or d < -5, good signal below 105, cycles 6 and 3).
#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrSignalSmooth.h"
#include "LogCapture.h"
#include "SmoothTest.h"

namespace {

using kvtest::kInv;
using Signal = KvrRilSignalStrength;

struct Step {
  int lte;
  int nr;
  Signal expected;
};

// Thresholds for both RATs: >=121 level 0, 116-120 1, 111-115 2, 106-110 3,
// 98-105 4, <=97 5.
const std::vector<int> kThresholds = {3, 5, 120, 115, 110, 105, 97, 6, 5, 120, 115, 110, 105, 97};

const std::vector<Step> kReplay = {
    // Fade on LTE. L = LTE last report, N = NR last report.
    {95, kInv, {95, kInv, true, 6}},    // first value: window [95]; L invalid -> valid; L=95
    {97, kInv, {96, kInv, false, 6}},   // delta -2 ordinary: [95,97] = 96; d = -1
    {98, kInv, {96, kInv, false, 6}},   // delta -3: [95,97,98] = 290/3 = 96
    {99, kInv, {97, kInv, false, 6}},   // delta -4: [95,97,98,99] = 389/4 = 97; d = -2
    {100, kInv, {95, kInv, false, 6}},  // delta -5: held 1, returns L
    {101, kInv, {95, kInv, false, 6}},  // held 2
    {102, kInv, {95, kInv, false, 6}},  // held 3
    {103, kInv, {95, kInv, false, 6}},  // held 4
    {104, kInv, {95, kInv, false, 6}},  // held 5
    {105, kInv, {102, kInv, true, 6}},  // held 6: released 615/6 = 102; level 5 -> 4 passes;
                                        // window [102 x4]; released -> report; L=102
    // Deeper fade: a two-level fall is limited.
    {112, kInv, {102, kInv, false, 6}},  // delta -10: held 1
    {113, kInv, {102, kInv, false, 6}},  // held 2
    {114, kInv, {102, kInv, false, 6}},  // held 3
    {112, kInv, {102, kInv, false, 6}},  // held 4
    {113, kInv, {102, kInv, false, 6}},  // held 5
    {115, kInv, {106, kInv, true, 3}},   // held 6: 679/6 = 113 is level 2 against level 4:
                                         // limited to 105 + 1 = 106; window [106 x4]; L=106
    {114, kInv, {114, kInv, true, 3}},   // delta -8 after a limited fall: released at once;
                                         // level 3 -> 2 passes; window [114 x4]; L=114
    {115, kInv, {114, kInv, false, 3}},  // delta -1: [114 x4,115] = 571/5 = 114; d = 0
    // NR comes up, then LTE goes away.
    {114, 100, {114, 100, true, 6}},   // LTE [114 x4,115,114] = 685/6 = 114; NR first value
                                       // [100]; N invalid -> valid; NR good -> slow; N=100
    {kInv, 98, {kInv, 99, true, 6}},   // LTE window emptied; NR delta 2: [100,98] = 99;
                                       // L valid -> invalid; L=inv, N=99
    {kInv, 99, {kInv, 99, false, 6}},  // delta 0: [100,98,99] = 99; d = 0
    {kInv, 97, {kInv, 98, true, 6}},   // delta 2: [100,98,99,97] = 394/4 = 98; d = 1; N=98
    {kInv, 101, {kInv, 99, false, 6}},  // delta -3: [..,101] = 495/5 = 99; d = -1
    // Hand-back to LTE: weaker than N=98, so LTE starts from five copies of 98.
    {108, kInv, {99, kInv, true, 6}},   // seeded [98 x5]; first value: [98 x5,108] = 598/6 = 99;
                                        // NR window emptied; L=99, N=inv
    {109, kInv, {99, kInv, false, 6}},  // delta -10: held 1 (no seeding: N invalid)
    {108, kInv, {99, kInv, false, 6}},  // held 2
    {110, kInv, {99, kInv, false, 6}},  // held 3
    {109, kInv, {99, kInv, false, 6}},  // held 4
    {108, kInv, {99, kInv, false, 6}},  // held 5
    {110, kInv, {109, kInv, true, 3}},  // held 6: 654/6 = 109, level 4 -> 3 passes; L=109
    // Dropout and recovery.
    {kInv, kInv, {kInv, kInv, true, 3}},   // window emptied; L valid -> invalid; L=inv
    {kInv, kInv, {kInv, kInv, false, 3}},  // nothing changed
    {104, kInv, {104, kInv, true, 6}},     // first value [104]; L=104
    {100, kInv, {100, kInv, true, 6}},     // delta 4: quick ascend, window [100]; d = 4; L=100
    {101, kInv, {100, kInv, false, 6}},    // delta -1: [100,101] = 100; d = 0
};

TEST(SmoothReplay, FadeHandOverAndDropout) {
  kvtest::ResetHost();
  kvtest::LogCapture log;
  KvrInitSignalSmoothProcessor(0);
  KvrSetSignalStrengthThresholds(kThresholds, 0);
  for (size_t i = 0; i < kReplay.size(); ++i) {
    const Step& s = kReplay[i];
    EXPECT_EQ(kvtest::Measure(s.lte, s.nr, 0), s.expected) << "step " << i + 1;
  }
  // The one limited fall of the run, and no other.
  int limited = 0;
  for (const kvtest::LogLine& line : log.Lines()) {
    limited += line.text.find("Handle signal level smooth") != std::string::npos;
  }
  EXPECT_EQ(limited, 1);
  EXPECT_TRUE(log.Has(ANDROID_LOG_INFO, "RILH[0] Handle signal level smooth, result is: 106"));
}

}  // namespace

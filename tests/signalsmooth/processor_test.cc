// The processor through the exported interface: every case starts from the
// library's state right after load (one process per case).
#include <android/log.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrSignalSmooth.h"
#include "LogCapture.h"
#include "SmoothTest.h"

namespace {

using kvtest::kInv;
using kvtest::Measure;
using kvtest::PLine;
using Signal = KvrRilSignalStrength;

// The daemon shares this record: its size and offsets are part of the ABI.
static_assert(sizeof(KvrRilSignalStrength) == 16);
static_assert(alignof(KvrRilSignalStrength) == 4);
static_assert(offsetof(KvrRilSignalStrength, lteRsrp) == 0);
static_assert(offsetof(KvrRilSignalStrength, nrSsRsrp) == 4);
static_assert(offsetof(KvrRilSignalStrength, needReport) == 8);
// needReport takes one byte at offset 8 and three bytes of padding follow, so that this int is
// aligned and the record ends at 16.
static_assert(offsetof(KvrRilSignalStrength, smoothCycle) == 12);
static_assert(sizeof(bool) == 1);

struct Step {
  int lte;
  int nr;
  // All four fields are compared, so a step checks the smoothed values, the report decision and
  // the cycle together.
  Signal expected;
};

// Feeds the steps to slot `slotId`, fresh from initialisation.
void RunSteps(const char* name, const std::vector<Step>& steps, int slotId = 0) {
  SCOPED_TRACE(name);
  // Fresh caches have no last report, so the first valid value of a run is a change from invalid
  // and is reported unsmoothed.
  KvrInitSignalSmoothProcessor(slotId);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(Measure(steps[i].lte, steps[i].nr, slotId), steps[i].expected);
  }
}

TEST(SmoothProcessor, ReportDecisionAndLastReports) {
  // d is the last report minus the smoothed value, taken for each RAT. A record is reported when d
  // is above 0 or below -5, when a RAT turns valid or invalid, or when a cache has just released
  // held samples. Only a reported record becomes the new last report.
  RunSteps("first value, ordinary rise, quick ascend",
           {{100, kInv, {100, kInv, true, 6}},   // LTE invalid -> valid
            {103, kInv, {101, kInv, false, 6}},  // d = 100 - 101 = -1: no report, last report stays 100
            {96, kInv, {96, kInv, true, 6}}});   // quick ascend, d = 4 > 0
  // If the suppressed 101 had become the last report, the fourth step's 100 would give d = 1 and
  // be reported. Against 100 the slow rise stays quiet until the mean reaches 99.
  RunSteps("suppressed values do not become the last report",
           {{100, kInv, {100, kInv, true, 6}},
            {102, kInv, {101, kInv, false, 6}},  // [100,102]
            {102, kInv, {101, kInv, false, 6}},  // [100,102,102]: 101; judged against 100 still
            {99, kInv, {100, kInv, false, 6}},   // [100,102,102,99]: d = 0
            {98, kInv, {100, kInv, false, 6}},   // 501 / 5 = 100
            {97, kInv, {99, kInv, true, 6}}});   // 598 / 6 = 99: d = 1 > 0
  // Turning invalid is reported just as turning valid is. The last step is reported although it
  // holds no value, because NR was valid in the report before it.
  RunSteps("a validity change of either RAT reports both",
           {{100, kInv, {100, kInv, true, 6}},
            {100, 110, {100, 110, true, 6}},     // NR invalid -> valid
            {kInv, 110, {kInv, 110, true, 3}},   // LTE valid -> invalid; 110 is no good signal
            {kInv, 111, {kInv, 110, false, 3}},  // [110,111]: d = 0
            {kInv, kInv, {kInv, kInv, true, 3}}});
  // 105 - 110 is -5, which is not below -5, so the difference alone would never report this fall.
  // The step passes only because the release flag is looked at as well.
  RunSteps("a held descend is reported once released",
           {{105, kInv, {105, kInv, true, 3}},  // 105 is not below 105
            {110, kInv, {105, kInv, false, 3}},
            {110, kInv, {105, kInv, false, 3}},
            {110, kInv, {105, kInv, false, 3}},
            {110, kInv, {105, kInv, false, 3}},
            {110, kInv, {105, kInv, false, 3}},
            {110, kInv, {110, kInv, true, 3}},    // released: IsMaxDescendCountReached
            {110, kInv, {110, kInv, false, 3}}});  // the report cleared it
  RunSteps("an NR release is reported by its flag alone, with the LTE value",
           {{100, 90, {100, 90, true, 6}},
            {101, 95, {100, 90, false, 6}},  // LTE [100,101] = 100; NR 95 held (delta -5)
            {101, 95, {100, 90, false, 6}},
            {101, 95, {100, 90, false, 6}},
            {101, 95, {100, 90, false, 6}},
            {101, 95, {100, 90, false, 6}},
            {101, 95, {100, 95, true, 6}},    // NR released: d = -5 is no reason, the flag is;
                                              // LTE [100,101 x6] = 100
            {100, 95, {100, 95, false, 6}}});  // last reports are now 100 and 95
}

TEST(SmoothProcessor, CycleChoiceAtTheGoodSignalThreshold) {
  // Good means below 105, and one good RAT is enough for cycle 6, as {110, 104} shows; otherwise
  // the cycle is 3. An invalid value is not good. The choice is made on the smoothed value: an LTE
  // sample of 110 held back at 100 still gives 6. Two invalid values after a fresh start change
  // nothing, hence no report in that case.
  const std::vector<Step> cases = {
      {104, kInv, {104, kInv, true, 6}}, {105, kInv, {105, kInv, true, 3}}, {kInv, 104, {kInv, 104, true, 6}},
      {kInv, 105, {kInv, 105, true, 3}}, {110, 104, {110, 104, true, 6}},   {104, 110, {104, 110, true, 6}},
      {110, 120, {110, 120, true, 3}},   {kInv, kInv, {kInv, kInv, false, 3}}, {0, kInv, {0, kInv, true, 6}},
  };
  // Each case is a run of its own, so that its value is a first one and passes unsmoothed.
  for (const Step& c : cases) RunSteps("cycle", {c});
}

TEST(SmoothProcessor, CrossRatSeeding) {
  // Seeding copies the other RAT's last report as many times as that RAT's window has entries. The
  // copies have to be made before the invalid value of that RAT is smoothed, since that empties
  // its window. LTE has no last report here, so 110 is averaged in without a delta check and
  // pushes out one of the eight copies.
  RunSteps("LTE joins eight seeded copies of the NR report",
           {{kInv, 90, {kInv, 90, true, 6}},
            {kInv, 90, {kInv, 90, false, 6}}, {kInv, 90, {kInv, 90, false, 6}}, {kInv, 90, {kInv, 90, false, 6}},
            {kInv, 90, {kInv, 90, false, 6}}, {kInv, 90, {kInv, 90, false, 6}}, {kInv, 90, {kInv, 90, false, 6}},
            {kInv, 90, {kInv, 90, false, 6}},    // NR window [90 x8]
            {110, kInv, {92, kInv, true, 6}}});  // LTE [90 x7, 110] = 740 / 8
  // The copy of 90 replaces the LTE window, but the last LTE report stays at 100. So 110 has delta
  // -10 and is held, and the seed only shows one step later: 101 is ordinary against 100 and
  // averages to 191 / 2 = 95.
  RunSteps("seeded window under a valid LTE report: the delta rules apply",
           {{100, 90, {100, 90, true, 6}},
            {110, kInv, {100, kInv, true, 6}},  // LTE window [90]; 110 held; NR went invalid
            {101, kInv, {95, kInv, true, 6}}});  // [90,101]: unseeded it would be [100,101] = 100
  // The window holds three entries, so there are three copies: (90 + 90 + 90 + 110) / 4 = 95. The
  // NR value arrives much closer to the old LTE level than the measured 110.
  RunSteps("NR joins seeded copies of the LTE report",
           {{90, kInv, {90, kInv, true, 6}},
            {90, kInv, {90, kInv, false, 6}},
            {90, kInv, {90, kInv, false, 6}},     // LTE window [90,90,90]
            {kInv, 110, {kInv, 95, true, 6}}});   // NR [90,90,90,110] = 95
  RunSteps("a report at the good-signal threshold still seeds",
           {{kInv, 105, {kInv, 105, true, 3}}, {120, kInv, {112, kInv, true, 3}}});  // [105,120]
  // One past the limit of 105, so LTE starts with its own value. With a seed it would be [106,120]
  // = 113.
  RunSteps("a report above the good-signal threshold does not seed",
           {{kInv, 106, {kInv, 106, true, 3}}, {120, kInv, {120, kInv, true, 3}}});
  RunSteps("a stronger new value does not seed",
           {{kInv, 100, {kInv, 100, true, 6}}, {kInv, 100, {kInv, 100, false, 6}},
            {90, kInv, {90, kInv, true, 6}}});  // not [100,100,90] = 96
  // LTE is new here too, but NR is still being measured, so nothing is carried over. A seeded LTE
  // window would give [90,110] = 100.
  RunSteps("both RATs measured: no seeding",
           {{kInv, 90, {kInv, 90, true, 6}}, {110, 90, {110, 90, true, 6}}});
  RunSteps("with both last reports valid an NR-only record never seeds NR",
           {{100, 90, {100, 90, true, 6}},
            {kInv, 95, {kInv, 90, true, 6}},     // NR 95 held; LTE went invalid
            {kInv, 91, {kInv, 90, false, 6}}});  // NR [90,91]: seeded it would be [100,91] = 95
  RunSteps("an LTE report does not seed NR while LTE is measured",
           {{90, kInv, {90, kInv, true, 6}},
            {90, kInv, {90, kInv, false, 6}},
            {90, kInv, {90, kInv, false, 6}},
            {100, 110, {90, 110, true, 6}}});  // NR [110]: seeded it would be [90,90,90,110] = 95
}

TEST(SmoothProcessor, UninitialisedSlotLeavesTheRecordUntouched) {
  kvtest::LogCapture log;
  KvrInitSignalSmoothProcessor(0);
  log.Clear();
  // Slot 1 is a valid number without caches and the others are out of range. They all take the
  // same path and write the same line.
  for (int slot : {1, 2, -1, INT_MIN, INT_MAX}) {
    Signal signal{100, 90, true, 77};
    KvrProcessSignalSmooth(signal, slot);
    EXPECT_EQ(signal, (Signal{100, 90, true, 77})) << slot;
    // The two stages are exported as well and check the slot on their own, so three calls must
    // give three lines.
    ProcessSignalCrossRat(signal, slot);
    CheckIfNeedReport(signal, slot);
    EXPECT_EQ(signal, (Signal{100, 90, true, 77})) << slot;
    const PLine line = {ANDROID_LOG_INFO, kvtest::Fmt("SignalSmoothCache not initialized slotId:%d", slot)};
    EXPECT_EQ(kvtest::PLines(log), (std::vector<PLine>(3, line)));
    log.Clear();
  }
}

TEST(SmoothProcessor, InitRejectsOtherSlots) {
  kvtest::LogCapture log;
  for (int slot : {2, -1, INT_MIN}) {
    KvrInitSignalSmoothProcessor(slot);
    EXPECT_EQ(kvtest::PLines(log),
              (std::vector<PLine>{{ANDROID_LOG_INFO, kvtest::Fmt("InitSignalSmoothProcessor slotId:%d", slot)},
                                  {ANDROID_LOG_ERROR,
                                   kvtest::Fmt("RILH[%d] InitSignalSmoothProcessor: Invalid slotId info!", slot)}}));
    log.Clear();
  }
  // Makes sure that none of the rejected calls has set up slot 0 by mistake.
  Signal signal{100, kInv, false, -1};
  KvrProcessSignalSmooth(signal, 0);
  EXPECT_TRUE(log.Has(ANDROID_LOG_INFO, "SignalSmoothCache not initialized slotId:0"));
}

TEST(SmoothProcessor, SlotsAreIndependentAndReinitStartsAfresh) {
  KvrInitSignalSmoothProcessor(0);
  KvrInitSignalSmoothProcessor(1);
  EXPECT_EQ(Measure(100, kInv, 0), (Signal{100, kInv, true, 6}));
  EXPECT_EQ(Measure(120, 115, 1), (Signal{120, 115, true, 3}));
  EXPECT_EQ(Measure(101, kInv, 0), (Signal{100, kInv, false, 6}));
  // With the old caches kept, 101 would be averaged to 302 / 3 = 100 and suppressed. Slot 1 must
  // not notice: its next value still joins [120] and gives 241 / 2 = 120 without a report.
  KvrInitSignalSmoothProcessor(0);  // fresh caches: 101 is a first value again
  EXPECT_EQ(Measure(101, kInv, 0), (Signal{101, kInv, true, 6}));
  EXPECT_EQ(Measure(121, 115, 1), (Signal{120, 115, false, 3}));
}

TEST(SmoothProcessor, CheckIfNeedReportReadsTheSmoothedRecord) {
  KvrInitSignalSmoothProcessor(0);
  Measure(100, 90);  // last reports 100 and 90
  // The record is taken as already smoothed, so these values are compared with 100 and 90 directly
  // and join no window. In the last case 100 - (-2147483647) is 2147483747, past INT_MAX, so d
  // needs a wider type to stay positive.
  const std::vector<std::pair<Signal, bool>> cases = {
      {{100, 90, true, 0}, false},   // no change: the decision sets false
      {{101, 90, false, 0}, false},  // d = -1
      {{105, 90, false, 0}, false},  // d = -5 is not below -5
      {{106, 90, false, 0}, true},   // d = -6
      {{99, 90, false, 0}, true},    // d = 1 > 0
      {{100, 96, false, 0}, true},   // NR d = -6
      {{100, kInv, false, 0}, true},
      {{kInv, 90, false, 0}, true},
      {{-2147483647, 2147483646, false, 0}, true},  // deltas beyond int range (UBSan sees a wrap)
  };
  // Each pair is copied, since the table is const and CheckIfNeedReport writes into the record it
  // is given.
  for (auto [signal, expected] : cases) {
    const Signal before = signal;
    CheckIfNeedReport(signal, 0);
    EXPECT_EQ(signal.needReport, expected) << before;
    EXPECT_EQ(signal.lteRsrp, before.lteRsrp);
    EXPECT_EQ(signal.smoothCycle, before.smoothCycle);
  }
}

TEST(SmoothProcessor, BetaTracesRealAndProcessedValues) {
  kvtest::ResetHost();
  kvtest::SetProp("ro.logsystem.usertype", "3");
  kvtest::LogCapture log;
  KvrInitSignalSmoothProcessor(1);
  // Leaves NR with a report of 90 and a window of one entry. This seeds LTE in the next call,
  // where [90,110] gives the 100 of the last trace line.
  Measure(kInv, 90, 1);
  log.Clear();
  Measure(110, kInv, 1);
  const std::vector<PLine> lines = kvtest::PLines(log);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(),
            (PLine{ANDROID_LOG_INFO, "RILH[1] KvProcessSignalSmooth: real signal LteRsrp:110, NrSsRsrp:2147483647 "}));
  // The seeded window is traced before the new value joins it, so 110 is not in it yet.
  EXPECT_EQ(lines[1], (PLine{ANDROID_LOG_INFO, "RILH[1]: rat[0] mSigQueue = [90] "}));  // the seeded window
  EXPECT_EQ(lines.back(), (PLine{ANDROID_LOG_INFO,
                                 "RILH[1] KvProcessSignalSmooth: processed signal LteRsrp:100, NrSsRsrp:2147483647, "
                                 "needReport:1"}));
}

// Seeding needs the new value to be weaker than the other RAT's report by at
// least 1; the seeded window shows only in the beta trace.
TEST(SmoothProcessor, EqualValueDoesNotSeed) {
  kvtest::ResetHost();
  kvtest::SetProp("ro.logsystem.usertype", "3");
  kvtest::LogCapture log;
  KvrInitSignalSmoothProcessor(0);
  Measure(kInv, 90);
  log.Clear();
  EXPECT_EQ(Measure(90, kInv), (Signal{90, kInv, true, 6}));
  // An equal value would average to 90 with or without a seed, so the result cannot tell the two
  // apart. Without a seed the window is traced once, after the value joined it. A seed would add
  // an earlier [90] line and then show [90,90].
  EXPECT_EQ(log.Count(ANDROID_LOG_INFO, "RILH[0]: rat[0] mSigQueue = [90] "), 1);
  EXPECT_FALSE(log.HasFragment("mSigQueue = [90,90]"));
}

TEST(SmoothProcessor, CommercialBuildWritesNoProcessorTraces) {
  kvtest::ResetHost();
  kvtest::LogCapture log;
  KvrInitSignalSmoothProcessor(0);
  log.Clear();
  Measure(100, 100);
  // One average for each RAT, LTE first, and nothing from the processor itself.
  EXPECT_EQ(kvtest::PLines(log), (std::vector<PLine>{{ANDROID_LOG_DEBUG, "[0]: rat[0] AvgStrength = 100"},
                                                     {ANDROID_LOG_DEBUG, "[0]: rat[1] AvgStrength = 100"}}));
}

TEST(SmoothSwitch, OnFromLoadUntilComputed) {
  kvtest::ResetHost();
  kvtest::SetProp("persist.radio.signal_smooth", "0");
  // The exported getter returns a stored switch that starts as on, while IsSignalSmoothPropEnabled
  // works out the answer from the properties at each call. The slot initialisation and the
  // configuration load store the computed answer, so a changed property has no effect on the
  // getter until one of them runs.
  EXPECT_TRUE(KvrIsSignalSmoothPropEnabled());
  EXPECT_FALSE(IsSignalSmoothPropEnabled());
  KvrInitSignalSmoothProcessor(0);
  EXPECT_FALSE(KvrIsSignalSmoothPropEnabled());
  kvtest::SetProp("persist.radio.signal_smooth", "1");
  EXPECT_FALSE(KvrIsSignalSmoothPropEnabled());  // read only at a load
  OnSignalSmoothConfigLoaded();
  EXPECT_TRUE(KvrIsSignalSmoothPropEnabled());
}

TEST(SmoothSwitch, PropertyAndRunMode) {
  struct Case {
    const char* runmode;
    const char* prop;  // nullptr: unset
    bool expected;
  };
  // An unset property counts as on, and so does any number other than 0, negative ones included.
  // atoi skips leading blanks and reads "abc" and "0x1" as 0, which turns smoothing off. The
  // factory run mode turns it off whatever the property says, but only on an exact match:
  // "factory1" does not count.
  const std::vector<Case> cases = {
      {"normal", nullptr, true}, {"normal", "1", true},  {"normal", "0", false},   {"normal", "2", true},
      {"normal", "-1", true},    {"normal", "abc", false}, {"normal", "0x1", false}, {"normal", " 7", true},
      {"normal", "00", false},   {"factory", nullptr, false}, {"factory", "1", false}, {"factory1", "1", true},
      // atoi keeps the low 32 bits: 2^32 reads as 0, 2^32 + 1 as 1
      {"normal", "4294967296", false}, {"normal", "4294967297", true},
  };
  for (const Case& c : cases) {
    kvtest::ResetHost();
    kvtest::SetProp("ro.runmode", c.runmode);
    if (c.prop != nullptr) kvtest::SetProp("persist.radio.signal_smooth", c.prop);
    EXPECT_EQ(IsSignalSmoothPropEnabled(), c.expected) << c.runmode << " " << (c.prop ? c.prop : "(unset)");
    // Stores the answer for this case. Without it the getter would still return the one from the
    // case before.
    KvrInitSignalSmoothProcessor(1);
    EXPECT_EQ(KvrIsSignalSmoothPropEnabled(), c.expected);
  }
}

}  // namespace

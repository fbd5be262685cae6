// Thresholds, clearing and exceptional processing on the processor's table.
#include <android/log.h>
#include <gtest/gtest.h>

#include <climits>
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
using Ints = std::vector<int>;
using Lines = std::vector<PLine>;
using Signal = KvrRilSignalStrength;

// A list is a run of groups, each a type, a count and that many thresholds. Type 3 is LTE, here
// with four values, and type 6 is NR, here with five.
const Ints kExampleList = {3, 4, 125, 115, 105, 95, 6, 5, 120, 115, 110, 105, 97};
const std::string kInvalidValue = "2147483647;2147483647;2147483647";

PLine Error(const std::string& text) { return {ANDROID_LOG_ERROR, text}; }

// The line the cache writes for one threshold of an accepted list. Rat 0 is LTE and rat 1 is NR,
// unlike the types 3 and 6 used in the list.
PLine Threshold(int slot, int rat, int pos, int value) {
  return {ANDROID_LOG_INFO, kvtest::Fmt("RILH[%d] RAT:%d, Signal Thresholds[%d]: %d", slot, rat, pos, value)};
}

Lines Join(std::vector<Lines> parts) {
  Lines all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Lines kLteExample = {Threshold(0, 0, 0, 125), Threshold(0, 0, 1, 115), Threshold(0, 0, 2, 105),
                           Threshold(0, 0, 3, 95)};
const Lines kNrFour = {Threshold(0, 1, 0, 120), Threshold(0, 1, 1, 115), Threshold(0, 1, 2, 110),
                       Threshold(0, 1, 3, 105)};
const PLine kBadLength = Error("RILH[0] SetSignalStrengthThresholds: Invalid threshold length!");
const PLine kBadRat = Error("RILH[0] SetSignalStrengthThresholds: Invalid rat info!");
// Comes from the cache, not from the walk. The walk passes on a count from zero up as long as the
// group fits into the list, and the cache then takes only four or five.
const PLine kBadCount = Error("RILH[0] Invalid strength thresholds");

TEST(SmoothThresholds, GroupWalk) {
  struct Case {
    const char* name;
    Ints list;
    Lines expected;
  };
  // What matters is whether the next group can still be found. An unknown type has a usable count,
  // so {4, 4, 1, 2, 3, 4} is stepped over as six entries and the NR group after it is applied. A
  // negative count or one past the end gives no next position, so the walk stops there, while
  // groups already applied stay in force.
  const std::vector<Case> cases = {
      {"LTE and NR groups", kExampleList, Join({kLteExample, kNrFour, {Threshold(0, 1, 4, 97)}})},
      {"an unknown type skips its group only", {4, 4, 1, 2, 3, 4, 6, 4, 120, 115, 110, 105}, Join({{kBadRat}, kNrFour})},
      {"a group past the end ends the walk", {3, 6, 120, 115}, {kBadLength}},
      {"the walk ends at a group past the end", {3, 4, 125, 115, 105, 95, 6, 9, 1, 2}, Join({kLteExample, {kBadLength}})},
      {"a negative count", {3, -1, 120, 115, 110, 105}, {kBadLength}},
      {"a huge count does not wrap", {3, INT_MAX, 120, 115}, {kBadLength}},
      {"three thresholds go to the cache, which rejects them", {3, 3, 120, 115, 110, 6, 4, 120, 115, 110, 105},
       Join({{kBadCount}, kNrFour})},
      {"an empty group reaches the cache", {3, 0}, {kBadCount}},
      {"an empty list", {}, {}},
      {"a single entry", {3}, {}},
      {"a trailing single entry is ignored", {6, 4, 120, 115, 110, 105, 3}, kNrFour},
  };
  kvtest::LogCapture log;
  for (const Case& c : cases) {
    KvrInitSignalSmoothProcessor(0);
    // The initialisation writes a line of its own, which must not be counted among those of the
    // walk.
    log.Clear();
    KvrSetSignalStrengthThresholds(c.list, 0);
    EXPECT_EQ(kvtest::PLines(log), c.expected) << c.name;
  }
}

TEST(SmoothThresholds, SlotChecks) {
  kvtest::LogCapture log;
  KvrInitSignalSmoothProcessor(0);
  for (int slot : {2, -1, INT_MIN, INT_MAX}) {
    log.Clear();
    KvrSetSignalStrengthThresholds(kExampleList, slot);
    EXPECT_EQ(kvtest::PLines(log),
              (Lines{Error(kvtest::Fmt("RILH[%d] SetSignalStrengthThresholds: Invalid slotId info!", slot))}));
  }
  // Slot 1 has no caches: valid groups are skipped silently, errors remain.
  log.Clear();
  // Type 7 with no values is unknown and skipped. The last group claims two values but has only
  // one, so it ends the walk.
  KvrSetSignalStrengthThresholds({3, 4, 125, 115, 105, 95, 7, 0, 6, 2, 1}, 1);
  EXPECT_EQ(kvtest::PLines(log), (Lines{Error("RILH[1] SetSignalStrengthThresholds: Invalid rat info!"),
                                        Error("RILH[1] SetSignalStrengthThresholds: Invalid threshold length!")}));
}

TEST(SmoothThresholds, AcceptedListsLimitTheFall) {
  KvrInitSignalSmoothProcessor(0);
  KvrSetSignalStrengthThresholds(kExampleList, 0);
  // Sets the last reports from which the fall is limited. 100 is level 3 in the four LTE
  // thresholds and level 4 in the five NR ones, so the same value is limited by a different entry
  // in each list.
  EXPECT_EQ(Measure(100, 100), (Signal{100, 100, true, 6}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Measure(120, 112), (Signal{100, 100, false, 6}));
  // LTE: 125,115,105,95 gives T[2] + 1; NR: 120,...,97 gives T[3] + 1.
  EXPECT_EQ(Measure(120, 112), (Signal{106, 106, true, 3}));
}

TEST(SmoothThresholds, WithoutAListTheFallPasses) {
  KvrInitSignalSmoothProcessor(0);
  // Counts of three and six fit the list, so both groups reach their caches and are refused there.
  // Level smoothing therefore stays off for both RATs.
  KvrSetSignalStrengthThresholds({3, 3, 125, 115, 105, 6, 6, 1, 2, 3, 4, 5, 6}, 0);  // both rejected
  EXPECT_EQ(Measure(100, 100), (Signal{100, 100, true, 6}));
  for (int i = 0; i < 5; ++i) Measure(120, 112);
  EXPECT_EQ(Measure(120, 112), (Signal{120, 112, true, 3}));
}

TEST(SmoothClear, HeldDescendIsDroppedAndTheNextValueReported) {
  KvrInitSignalSmoothProcessor(0);
  KvrSetSignalStrengthThresholds(kExampleList, 0);
  EXPECT_EQ(Measure(100, kInv), (Signal{100, kInv, true, 6}));
  // Holds three of the six samples needed. If the clear below kept them, the third of the five
  // samples after it would already release.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Measure(120, kInv), (Signal{100, kInv, false, 6}));
  kvtest::LogCapture log;
  // Drops the last report as well as the window and the held samples. The next 100 therefore
  // counts as a first value and is reported, although it equals the earlier report.
  KvrClearSignalSmoothCache(0);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(Measure(100, kInv), (Signal{100, kInv, true, 6}));  // averaged into an empty window
  // The count starts again, and the thresholds stayed.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Measure(120, kInv), (Signal{100, kInv, false, 6}));
  EXPECT_EQ(Measure(120, kInv), (Signal{106, kInv, true, 3}));
}

TEST(SmoothClear, OnlyTheNamedSlot) {
  KvrInitSignalSmoothProcessor(0);
  KvrInitSignalSmoothProcessor(1);
  // Gives both slots the same last reports, so that later needReport alone tells which slot was
  // cleared.
  Measure(100, 90, 0);
  Measure(100, 90, 1);
  kvtest::LogCapture log;
  for (int slot : {2, -1, INT_MIN}) {
    KvrClearSignalSmoothCache(slot);
    EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, kvtest::Fmt("RILH[%d] ClearSignalSmoothCache: Invalid slotId info!", slot)));
  }
  KvrClearSignalSmoothCache(1);
  EXPECT_EQ(Measure(100, 90, 0), (Signal{100, 90, false, 6}));
  EXPECT_EQ(Measure(100, 90, 1), (Signal{100, 90, true, 6}));
}

TEST(SmoothClear, UninitialisedSlotIsANoOp) {
  kvtest::LogCapture log;
  KvrClearSignalSmoothCache(1);
  // Repeats the call with slot 0 set up, when slot 1 is a valid number that still has no caches.
  KvrInitSignalSmoothProcessor(0);
  log.Clear();
  KvrClearSignalSmoothCache(1);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(SmoothExceptional, InvalidatesTheSlotsPropertiesAndResetsItsCaches) {
  kvtest::ResetHost();
  KvrInitSignalSmoothProcessor(0);
  KvrInitSignalSmoothProcessor(1);
  Measure(100, kInv, 0);
  Measure(100, kInv, 1);
  kvtest::LogCapture log;
  KvrExceptionalProc(1);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(kvtest::GetProp("persist.radio.nr.signalstrength1"), kInvalidValue);
  EXPECT_EQ(kvtest::GetProp("persist.radio.lte.signalstrength1"), kInvalidValue);
  EXPECT_EQ(kvtest::GetProp("persist.radio.nr.signalstrength0"), "");
  // Slot 1 has lost its last report, so the same value is reported again. Slot 0 still compares
  // with 100 and stays quiet.
  EXPECT_EQ(Measure(100, kInv, 1), (Signal{100, kInv, true, 6}));
  EXPECT_EQ(Measure(100, kInv, 0), (Signal{100, kInv, false, 6}));
}

TEST(SmoothExceptional, UninitialisedSlotStillGetsItsProperties) {
  kvtest::ResetHost();
  // No slot has been initialised here, so the properties have to be written whether or not there
  // are caches to reset.
  KvrExceptionalProc(0);
  EXPECT_EQ(kvtest::GetProp("persist.radio.nr.signalstrength0"), kInvalidValue);
  EXPECT_EQ(kvtest::GetProp("persist.radio.lte.signalstrength0"), kInvalidValue);
}

TEST(SmoothExceptional, OtherSlotsAreRejected) {
  kvtest::ResetHost();
  kvtest::LogCapture log;
  for (int slot : {2, -1, INT_MIN}) {
    log.Clear();
    KvrExceptionalProc(slot);
    EXPECT_EQ(kvtest::PLines(log), (Lines{Error(kvtest::Fmt("RILH[%d] ExceptionalProc: Invalid slotId info!", slot))}));
    // The property name ends in the slot number, so a call that got past the range check would
    // show up as a property with a suffix such as 2 or -1.
    EXPECT_EQ(kvtest::GetProp(kvtest::Fmt("persist.radio.nr.signalstrength%d", slot)), "");
    EXPECT_EQ(kvtest::GetProp(kvtest::Fmt("persist.radio.lte.signalstrength%d", slot)), "");
  }
}

}  // namespace

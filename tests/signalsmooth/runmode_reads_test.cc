// How often signal smoothing reads the run mode: this program puts its own
// property_get in front of the host store's and counts the reads of
// "ro.logsystem.usertype".
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "HostEnv.h"
#include "LogCapture.h"
#include "KvrSignalSmooth.h"
#include "SmoothTest.h"

namespace {

int g_usertypeReads = 0;

}  // namespace

extern "C" int property_get(const char* key, char* value, const char* defaultValue) {
  if (std::strcmp(key, "ro.logsystem.usertype") == 0) ++g_usertypeReads;
  using GetFn = int (*)(const char*, char*, const char*);
  static const GetFn next = reinterpret_cast<GetFn>(dlsym(RTLD_NEXT, "property_get"));
  return next(key, value, defaultValue);
}

namespace {

using kvtest::kInv;
using kvtest::Measure;

// Reads of the run mode by one measurement.
int ReadsOf(int lte, int nr) {
  g_usertypeReads = 0;
  Measure(lte, nr);
  return g_usertypeReads;
}

// Every path of a measurement, in a commercial and in a beta build: an
// average, a quick ascend, a held-back descend, a dropout, and a cross-RAT
// seeding (which traces the seeded window on beta builds).
TEST(SmoothRunModeReads, OneReadPerMeasurementOnEveryPath) {
  for (const char* usertype : {"1", "3"}) {
    SCOPED_TRACE(usertype);
    kvtest::ResetHost();
    kvtest::SetProp("ro.logsystem.usertype", usertype);
    KvrInitSignalSmoothProcessor(0);
    EXPECT_EQ(ReadsOf(100, kInv), 1);  // first value, averaged
    EXPECT_EQ(ReadsOf(101, kInv), 1);  // ordinary value
    EXPECT_EQ(ReadsOf(90, kInv), 1);   // quick ascend, reported
    EXPECT_EQ(ReadsOf(99, kInv), 1);   // descend sample, held back
    EXPECT_EQ(ReadsOf(kInv, kInv), 1);  // dropout
    EXPECT_EQ(ReadsOf(kInv, 95), 1);   // NR only
    EXPECT_EQ(ReadsOf(kInv, 95), 1);
    EXPECT_EQ(ReadsOf(100, kInv), 1);  // LTE weaker than NR's last report: seeds LTE
  }
}

// The run mode is still read afresh at each measurement, so a change takes
// effect at the next one; a cache called directly reads it itself.
TEST(SmoothRunModeReads, ChangeIsSeenAtTheNextMeasurementAndByADirectCacheCall) {
  kvtest::ResetHost();
  KvrInitSignalSmoothProcessor(0);
  kvtest::LogCapture log;
  Measure(100, kInv);
  EXPECT_FALSE(log.HasFragment("processed signal"));
  kvtest::SetProp("ro.logsystem.usertype", "3");
  log.Clear();
  Measure(100, kInv);
  EXPECT_TRUE(log.HasFragment("processed signal"));

  KvSignalSmoothCache cache(0, 0);
  g_usertypeReads = 0;
  cache.SignalSmoothProcess(100);
  EXPECT_GE(g_usertypeReads, 1);
}

}  // namespace

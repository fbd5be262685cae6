// KvrExceptionalProc against a property store that can refuse writes: this
// program puts its own property_set in front of the host store's.
#include <android/log.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "HostEnv.h"
#include "KvrSignalSmooth.h"
#include "LogCapture.h"
#include "SmoothTest.h"

namespace {

using Write = std::pair<std::string, std::string>;

// Holds writes in call order, refused ones included, since property_set records a write before
// deciding its fate.
std::vector<Write> g_writes;
std::set<std::string> g_refused;

}  // namespace

// Being defined in the executable, this is found ahead of the host library's definition when the
// dynamic linker resolves the name. A key listed in g_refused gets -1 and never reaches the store.
extern "C" int property_set(const char* key, const char* value) {
  g_writes.emplace_back(key, value);
  if (g_refused.count(key) != 0) return -1;
  using SetFn = int (*)(const char*, const char*);
  // RTLD_NEXT finds the next definition after this one; calling property_set by name here would
  // recurse. The static keeps the lookup to one.
  static const SetFn next = reinterpret_cast<SetFn>(dlsym(RTLD_NEXT, "property_set"));
  return next(key, value);
}

namespace {

using kvtest::kInv;
using kvtest::Measure;
using kvtest::PLine;
using Signal = KvrRilSignalStrength;

const std::string kInvalidValue = "2147483647;2147483647;2147483647";

TEST(SmoothExceptionalProps, WritesNrThenLte) {
  kvtest::ResetHost();
  g_writes.clear();
  KvrExceptionalProc(0);
  // Comparing whole vectors checks the order and the absence of further writes, not just the
  // values.
  EXPECT_EQ(g_writes, (std::vector<Write>{{"persist.radio.nr.signalstrength0", kInvalidValue},
                                          {"persist.radio.lte.signalstrength0", kInvalidValue}}));
}

TEST(SmoothExceptionalProps, RefusedWritesAreLoggedAndTheCachesResetAllTheSame) {
  struct Case {
    std::set<std::string> refused;
    std::vector<PLine> expected;
  };
  const PLine nrFail = {ANDROID_LOG_ERROR, "RILH[1] set nr signal prop fail"};
  const PLine lteFail = {ANDROID_LOG_ERROR, "RILH[1] set lte signal prop fail"};
  const std::vector<Case> cases = {
      {{"persist.radio.nr.signalstrength1"}, {nrFail}},
      {{"persist.radio.lte.signalstrength1"}, {lteFail}},
      {{"persist.radio.nr.signalstrength1", "persist.radio.lte.signalstrength1"}, {nrFail, lteFail}},
  };
  kvtest::ResetHost();
  kvtest::LogCapture log;
  for (const Case& c : cases) {
    KvrInitSignalSmoothProcessor(1);
    EXPECT_EQ(Measure(100, 90, 1), (Signal{100, 90, true, 6}));
    g_refused = c.refused;
    // Cleared after the measurement, so that the count below covers KvrExceptionalProc alone.
    g_writes.clear();
    log.Clear();
    KvrExceptionalProc(1);
    EXPECT_EQ(kvtest::PLines(log), c.expected);
    EXPECT_EQ(g_writes.size(), 2u);  // a refused write does not stop the second
    g_refused.clear();
    // Had the averages survived, repeating 100 and 90 would change nothing and give no report; the
    // true flag shows that both caches were emptied.
    EXPECT_EQ(Measure(100, 90, 1), (Signal{100, 90, true, 6}));  // a first value again
  }
}

}  // namespace

/*
 * Loads small host files into the library's subsystems and then keeps each subsystem busy on a
 * detached thread of its own. LoadEverything comes first, so that the look-ups in SubsystemRounds
 * find loaded data; StartForever copies those closures into its threads. Each thread bumps its
 * slot of g_rounds after a finished round, and WaitForMoreRounds compares those slots with targets
 * to tell whether every thread still advances.
 */
#include "Workload.h"

#include <android/log.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "HostEnv.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrOperatorName.h"
#include "KvrPhyComCfg.h"
#include "KvrSignalSmooth.h"
#include "OnsBuilder.h"
#include "TlvBuilder.h"

namespace conctest {

void LoadEverything() {
  kvtest::ResetHost();
  kvtest::CloudRoot cloud;
  kvtest::TempDir files;
  cloud.WriteCloud("quarry/chipset_prop.xml",
                   "<chipset><ParaList>"
                   "<param group=\"ril.a\"><prism group=\"default\">1</prism></param>"
                   "<param group=\"ril.b\"><prism group=\"default\">two</prism></param>"
                   "</ParaList></chipset>");
  ASSERT_EQ(KvrCloudPropXmlDecode(), 2);

  const std::string table =
      pcctest::TlvBuilder().Header(0xF2).BitmapRecord(4, {"AT^A=1", "AT^B=2"}).BitmapRecord(5, {"AT^C=3"}).str();
  ASSERT_EQ(GetFileData(files.Write("phycomcfg.bin", table).c_str()), 0);

  for (int slot : {0, 1}) KvrInitSignalSmoothProcessor(slot);

  kvtest::SetCfgDirs({files.path()});
  files.Write("ons/ons.bin", onstest::OnsBin({{460, 1, "short", "long"}}));
  char longOns[512] = {};
  char shortOns[512] = {};
  // The record's MCC 460 and MNC 1 answer to "46001"; the look-up needs the directory set and the
  // file written before it.
  KvrLookupUECustomizedOns("46001", longOns, shortOns);
  ASSERT_STREQ(longOns, "long");
}

std::vector<std::function<void()>> SubsystemRounds() {
  // Lives in the closure, so each round goes on from the last: 97, 104, 111, 118, 125, then 90
  // again. Copies of the closure share this plain integer, so only one thread may run it.
  auto strength = std::make_shared<int32_t>(90);
  return {
      [strength] {
        *strength = *strength >= 125 ? 90 : *strength + 7;
        for (int slot : {0, 1}) {
          KvrRilSignalStrength signal = {*strength, *strength + 3, false, 0};
          KvrProcessSignalSmooth(signal, slot);
        }
      },
      [] {
        int thresh = 0;
        KvrGetSignalConfigInt("GoodSignalThresh", &thresh);
        (void)KvrGetCallConfigPlmnArray();
        (void)KvrGetSmsRetryCauseRuleSet();
        std::vector<int> bands;
        KvrGetBandInfoByArfcn(40000, bands);
      },
      [] {
        char value[92] = {};
        KvrGetParamConfig("ril.b", value, sizeof(value), "none");
        int number = 0;
        KvrGetParamConfigInt("ril.a", &number, 0);
      },
      [] {
        char longOns[512];
        char shortOns[512];
        KvrLookupUECustomizedOns("46001", longOns, shortOns);
      },
      [] {
        std::string key = KvrGetDeviceCmdKey("headset", "in");
        std::vector<std::string> cmds;
        KvrGetAntLockCmds(key, cmds);
      },
  };
}

namespace {

constexpr size_t kMaxThreads = 8;
// Rounds done per thread. Plain atomics, so that nothing here is destroyed
// at exit while the threads still count.
std::atomic<long> g_rounds[kMaxThreads];
std::atomic<size_t> g_threadCount{0};

// One deadline covers all the threads, so the whole wait is about 10 s and not 10 s per thread.
bool WaitUntil(const long (&target)[kMaxThreads], size_t threads) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (size_t i = 0; i < threads; ++i) {
    while (g_rounds[i].load() < target[i]) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::yield();
    }
  }
  return true;
}

}  // namespace

void StartForever(const std::vector<std::function<void()>>& work, int rounds) {
  // Lines are dropped: the host's stderr logger of liblog reads a tag that
  // liblog itself destroys at exit, which is no fault of the library.
  __android_log_set_default_tag("kvril");
  __android_log_set_logger([](const struct __android_logger_data*, const char*) {});
  // A failed check returns before any thread starts, which keeps every index i inside g_rounds.
  ASSERT_LE(work.size(), kMaxThreads);
  g_threadCount = work.size();
  for (size_t i = 0; i < work.size(); ++i) {
    // The thread owns a copy of its round, since it outlives both work and this call.
    std::thread([round = work[i], i] {
      for (;;) {
        round();
        g_rounds[i].fetch_add(1);
      }
    }).detach();
  }
  ASSERT_TRUE(WaitForMoreRounds(rounds));
}

bool WaitForMoreRounds(int rounds) {
  long target[kMaxThreads] = {};
  const size_t threads = g_threadCount.load();
  // Targets are relative to now: a thread at 250 asked for 200 more must reach 450. With no
  // threads started the wait ends at once with true.
  for (size_t i = 0; i < threads; ++i) target[i] = g_rounds[i].load() + rounds;
  return WaitUntil(target, threads);
}

}  // namespace conctest

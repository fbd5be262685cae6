// The calls that may run on several threads at once: the pure queries, which
// touch no shared state, and the read-only accessors of the loaded state.
// Each thread checks what it reads, so that a torn or lost value fails here
// in every build; the ThreadSanitizer build also reports any data race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HostEnv.h"
#include "KvrAntCtrl.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrFrame.h"
#include "KvrOperatorName.h"
#include "KvrPhyComCfg.h"
#include "Workload.h"

namespace {

constexpr int kRounds = 300;
constexpr int kCopies = 2;  // threads per kind of call

// Runs every check kCopies times at once, each kRounds times over.
void RunTogether(const std::vector<std::function<bool()>>& checks) {
  std::vector<std::thread> threads;
  std::vector<int> failures(checks.size() * kCopies, 0);
  for (size_t i = 0; i < failures.size(); ++i) {
    threads.emplace_back([&checks, &failures, i] {
      for (int r = 0; r < kRounds; ++r) {
        if (!checks[i / kCopies]()) ++failures[i];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < failures.size(); ++i) EXPECT_EQ(failures[i], 0) << "check " << i / kCopies;
}

std::string TakeText(char* text) {
  std::string out = text != nullptr ? text : "(null)";
  std::free(text);
  return out;
}

TEST(Concurrency, PureQueriesFromManyThreads) {
  kvtest::ResetHost();
  kvtest::CloudRoot cloud;
  kvtest::DeviceRoot device;
  kvtest::SetProp("ro.runmode", "factory");
  kvtest::SetProp("ro.boot.oemmode", "rdtest");
  kvtest::SetProp("ro.logsystem.usertype", "3");
  kvtest::SetProp("msc.sys.country", "cn");
  cloud.WriteCloud("mcc/list/list_0", "460,461");
  const std::string node = device.Write("proc/device-tree/fingerprint/fingerprint,lock_ant_support",
                                        std::string("\x00\x00\x00\x01", 4));
  std::atomic<int> nextProperty{0};

  RunTogether({
      [] {
        return KvrIsFactoryMode() && KvrIsRdMode() && KvrIsBetaVersion() && !KvrIsCommercialVersion() &&
               KvrIsChinaProduct();
      },
      [] {
        return TakeText(KvrGetFileContent("mcc/list/list_0")) == "460,461" &&
               TakeText(KvrGetMccData("list", 0)) == "460,461" && KvrGetCloudDataCount("list", "mcc") == 1;
      },
      [] {
        const unsigned char bytes[4] = {0x00, 0x7F, 0x80, 0xFF};
        char text[9];
        char back[4];
        KvrHexToStr(text, reinterpret_cast<const char*>(bytes), 4);
        KvrStrToHex(back, text, 4);
        return std::strcmp(text, "007F80FF") == 0 && std::memcmp(back, bytes, 4) == 0;
      },
      // Each thread its own property: a multi-SIM write reads, then rewrites it.
      [&nextProperty] {
        thread_local const std::string name = "persist.test.msim" + std::to_string(nextProperty++);
        thread_local int round = 0;
        const std::string value = std::to_string(++round);
        KvrSetMSimProperty(round % 2, name.c_str(), value.c_str());
        char slot[92] = {};
        KvrGetMSimProperty(round % 2, name.c_str(), slot);
        return value == slot;
      },
      [&node] {
        unsigned int value = 0;
        ReadDtsNode(node.c_str(), 4, 1, &value);
        return value == 1 && IfAntControlSupported();
      },
  });
}

// One thread per slot: each slot's NITZ property is its own.
TEST(Concurrency, NitzPropertiesOfBothSlotsAtOnce) {
  kvtest::ResetHost();
  std::vector<std::thread> threads;
  std::vector<int> failures(2, 0);
  for (int slot : {0, 1}) {
    threads.emplace_back([slot, &failures] {
      const char* name = slot == 0 ? "persist.radio.nitz_kv_name" : "persist.radio.nitz_kv_name1";
      for (int r = 0; r < kRounds; ++r) {
        const bool flag = r % 2 == 0;
        KvrUpdateNitzProp(flag, 0, slot);
        if (kvtest::GetProp(name) != (flag ? "true" : "")) ++failures[slot];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, (std::vector<int>{0, 0}));
}

TEST(Concurrency, ReadOnlyAccessorsOfLoadedStateFromManyThreads) {
  conctest::LoadEverything();
  ASSERT_FALSE(::testing::Test::HasFailure());
  RunTogether({
      [] {
        int thresh = 0;
        KvrGetSignalConfigInt("GoodSignalThresh", &thresh);
        std::vector<int> bands;
        KvrGetBandInfoByArfcn(40000, bands);
        return thresh == 105 && bands == std::vector<int>{41} && KvrGetCallConfigCauseArray().size() == 2 &&
               KvrGetSmsRetryCauseRuleSet().count(8) == 1;
      },
      [] {
        char value[92] = {};
        KvrGetParamConfig("ril.b", value, sizeof(value), "none");
        int number = 0;
        KvrGetParamConfigInt("ril.a", &number, 0);
        bool on = false;
        KvrGetParamConfigBool("ril.a", &on, false);
        return std::strcmp(value, "two") == 0 && number == 1 && on;
      },
      [] {
        std::string key = "4";
        std::vector<std::string> cmds;
        KvrGetAntLockCmds(key, cmds);
        return cmds == std::vector<std::string>{"AT^A=1", "AT^B=2"};
      },
  });
}

}  // namespace

// Running out of memory inside an exported function takes that function's
// failure path: the process goes on, the result is the failure result and
// the state the call may change is as before. Every allocation of a call is
// made to fail in turn, the first, the second and so on, until a call runs
// to its end without reaching the failure.
#include <android/log.h>
#include <cutils/properties.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FailingNew.h"
#include "HostEnv.h"
#include "KvrAntCtrl.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrFrame.h"
#include "KvrOperatorName.h"
#include "KvrPhyComCfg.h"
#include "KvrSignalSmooth.h"
#include "OnsBuilder.h"

namespace {

// Calls decode with its n-th allocation failing; true when it got that far.
bool DecodeFailingAt(long n, const std::function<void()>& decode) {
  kvheap::FailAllocation(n);
  decode();
  return kvheap::FailureReached();
}

// Sweeps n up from 1; after each failed decode `unchanged` checks the values
// in force, and returns the number of decodes that failed.
long Sweep(const std::function<void()>& decode, const std::function<void(long)>& unchanged) {
  long n = 1;
  for (; DecodeFailingAt(n, decode); ++n) unchanged(n);
  return n - 1;
}

// The last log line, kept without allocating: the logger runs inside the
// calls whose allocations fail.
char g_lastLine[256];

class AllocFail : public ::testing::Test {
 protected:
  // Log lines are formatted and kept in g_lastLine. The first line is written
  // before any allocation fails: liblog sets itself up then, and that set-up
  // does not survive an exception.
  AllocFail() {
    __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
    __android_log_set_logger([](const struct __android_logger_data*, const char* message) {
      std::snprintf(g_lastLine, sizeof(g_lastLine), "%s", message);
    });
    __android_log_buf_print(LOG_ID_RADIO, ANDROID_LOG_DEBUG, nullptr, "set up");
  }
  kvtest::CloudRoot cloud_;
};

// Everything the feature store answers for the keys the files below use.
struct FeatureState {
  std::vector<int> ints;
  std::vector<std::string> causes, plmns, facNotSupp, forceUssd;
  std::map<int, std::vector<std::string>> smsRules;
  bool operator==(const FeatureState& o) const {
    return ints == o.ints && causes == o.causes && plmns == o.plmns && facNotSupp == o.facNotSupp &&
           forceUssd == o.forceUssd && smsRules == o.smsRules;
  }
};

FeatureState Feature() {
  FeatureState s;
  for (const char* key : {"switch", "timer", "fusioncall_switch"}) {
    int value = -99;
    KvrGetCallSelfcureConfigInt(key, &value);
    s.ints.push_back(value);
  }
  for (const char* key : {"signalSmoothSwitch", "smoothQueueSize", "newKey"}) {
    int value = -99;
    KvrGetSignalConfigInt(key, &value);
    s.ints.push_back(value);
  }
  s.causes = KvrGetCallConfigCauseArray();
  s.plmns = KvrGetCallConfigPlmnArray();
  s.facNotSupp = KvrGetFacNotSuppAsNoNwFeaturePlmnArray();
  s.forceUssd = KvrGetForceUssdOnePopFeaturePlmnArray();
  s.smsRules = KvrGetSmsRetryCauseRuleSet();
  return s;
}

std::string FeatureFile(const std::string& n) {
  return "<r><config switch=\"" + n + "\" timer=\"" + n + "\"><failcause><item cause=\"c" + n +
         "\"/></failcause><plmnlist><item plmn=\"p" + n + "\"/><item plmn=\"q" + n +
         "\"/></plmnlist></config><signalSmooth signalSmoothSwitch=\"" + n + "\"><item smoothQueueSize=\"" + n +
         "\"/><item newKey=\"" + n + "\"/></signalSmooth><smsRetry smsRetrySwitch=\"" + n + "\"><failcause code=\"" +
         n + "\"><plmnlist><item plmn=\"s" + n + "\"/></plmnlist></failcause></smsRetry><fusioncall fusioncall_switch=\"" +
         n + "\"/><FacNotSuppAsNoNwFeature><plmnlist><item plmn=\"" + n + "0001\"/></plmnlist></FacNotSuppAsNoNwFeature>" +
         "<forceUssdOnePopFeature><plmnlist><item plmn=\"u" + n + "\"/></plmnlist></forceUssdOnePopFeature></r>";
}

// The decode lets signal smoothing reload once it has committed; the switch
// it computes shows whether the reload saw the new file ("4" is off, "1" on).
TEST_F(AllocFail, FeatureDecodeKeepsTheStoreWhole) {
  cloud_.WriteCloud("brook/ril_feature_config.xml", FeatureFile("4"));
  KvrDecodeConfigXml();
  const FeatureState loaded = Feature();
  ASSERT_EQ(loaded.ints, (std::vector<int>{4, 4, 4, 4, 4, 4}));
  ASSERT_FALSE(KvrIsSignalSmoothPropEnabled());

  cloud_.WriteCloud("brook/ril_feature_config.xml", FeatureFile("1"));
  long failed = Sweep([] { KvrDecodeConfigXml(); },
                      [&](long n) {
                        ASSERT_EQ(Feature(), loaded) << "allocation " << n;
                        ASSERT_FALSE(KvrIsSignalSmoothPropEnabled()) << "allocation " << n;
                      });
  EXPECT_GT(failed, 20);
  EXPECT_TRUE(KvrIsSignalSmoothPropEnabled());
  FeatureState decoded = Feature();
  EXPECT_EQ(decoded.ints, (std::vector<int>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(decoded.plmns, (std::vector<std::string>{"p1", "q1"}));
  EXPECT_EQ(decoded.smsRules, (std::map<int, std::vector<std::string>>{{1, {"s1"}}}));
}

std::vector<std::vector<int>> Bands() {
  std::vector<std::vector<int>> all;
  for (uint32_t arfcn : {5u, 15u, 300u, 1500u}) {
    std::vector<int> bands;
    KvrGetBandInfoByArfcn(arfcn, bands);
    all.push_back(bands);
  }
  return all;
}

std::string BandFile(int first, int second) {
  return "<b><bandInfoList><item band=\"" + std::to_string(first) +
         "\" minDownlink=\"0\" maxDownlink=\"9\"/><item band=\"" + std::to_string(second) +
         "\" minDownlink=\"10\" maxDownlink=\"19\"/></bandInfoList></b>";
}

TEST_F(AllocFail, BandDecodeKeepsTheTableWhole) {
  cloud_.WriteCloud("quarry/BandInfo.xml", BandFile(100, 101));
  KvrDecodeBandInfoXml();
  const auto loaded = Bands();
  ASSERT_EQ(loaded, (std::vector<std::vector<int>>{{100}, {101}, {}, {}}));

  cloud_.WriteCloud("quarry/BandInfo.xml", BandFile(200, 201));
  long failed = Sweep([] { KvrDecodeBandInfoXml(); }, [&](long n) { ASSERT_EQ(Bands(), loaded) << "allocation " << n; });
  EXPECT_GE(failed, 3);  // the file's buffer, the document's nodes, the rows
  EXPECT_EQ(Bands(), (std::vector<std::vector<int>>{{200}, {201}, {}, {}}));
}

std::string Param(const char* name) {
  char value[92] = {};
  KvrGetParamConfig(name, value, sizeof(value), "none");
  return value;
}

// The chipset map is rebuilt by every decode; one that fails leaves it empty,
// as a file that cannot be read does, so look-ups fall back to properties.
TEST_F(AllocFail, ChipsetDecodeLeavesNoPartOfTheMap) {
  cloud_.WriteCloud("quarry/chipset_prop.xml",
                    "<c><ParaList><param group=\"a\"><prism group=\"default\">1</prism></param>"
                    "<param group=\"b\"><prism group=\"default\">2</prism></param></ParaList></c>");
  int result = -1;
  long failed = Sweep([&] { result = KvrCloudPropXmlDecode(); },
                      [&](long n) {
                        ASSERT_EQ(result, 0) << "allocation " << n;
                        ASSERT_EQ(Param("a"), "none") << "allocation " << n;
                        ASSERT_EQ(Param("b"), "none") << "allocation " << n;
                      });
  EXPECT_GE(failed, 4);  // the file's buffer, the document's nodes, two entries
  EXPECT_EQ(result, 2);
  EXPECT_EQ(Param("a"), "1");
  EXPECT_EQ(Param("b"), "2");
}

// One exported call under the sweep. `prepare` runs before each call, outside
// the failing allocations (arguments the daemon builds); `call` makes the
// call, keeping its result in the case's own variables; `observe` shows that
// result and the state the call may change. A call that ran out of memory
// observes as before the sweep, or as `failed` where the failure result
// differs from that; the call that completes observes as `done`.
struct ExportedCall {
  const char* name;
  std::function<void()> call;
  std::function<std::string()> observe;
  std::string done;
  std::optional<std::string> failed = std::nullopt;
  std::function<void()> prepare = [] {};
  bool allocates = true;
};

void SweepCalls(const std::vector<ExportedCall>& calls) {
  for (const ExportedCall& c : calls) {
    c.prepare();
    const std::string failed = c.failed.value_or(c.observe());
    long n = 1;
    for (;; ++n) {
      c.prepare();
      kvheap::FailAllocation(n);
      c.call();
      if (!kvheap::FailureReached()) break;
      ASSERT_EQ(c.observe(), failed) << c.name << ", allocation " << n;
    }
    EXPECT_EQ(c.observe(), c.done) << c.name;
    EXPECT_EQ(n > 1, c.allocates) << c.name << " failed " << n - 1 << " allocations";
  }
}

std::string Join(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += (out.empty() ? "" : ",") + s;
  return out;
}

TEST_F(AllocFail, StoreAndBandCopiesComeBackEmpty) {
  std::vector<std::string> list;
  std::map<int, std::vector<std::string>> rules;
  std::vector<int> bands;
  auto shownList = [&] { return Join(list); };
  auto clearList = [&] { list.clear(); };
  auto shownRules = [&] {
    std::string out;
    for (const auto& [code, plmns] : rules) out += std::to_string(code) + ":" + Join(plmns) + ";";
    return out;
  };
  SweepCalls({
      {"KvrGetCallConfigCauseArray", [&] { list = KvrGetCallConfigCauseArray(); }, shownList, "503,3001", std::nullopt, clearList},
      {"KvrGetCallConfigPlmnArray", [&] { list = KvrGetCallConfigPlmnArray(); }, shownList,
       "46000,46001,46002,46006,46007,46008,46009", std::nullopt, clearList},
      {"KvrGetFacNotSuppAsNoNwFeaturePlmnArray", [&] { list = KvrGetFacNotSuppAsNoNwFeaturePlmnArray(); }, shownList,
       "7042", std::nullopt, clearList},
      {"KvrGetForceUssdOnePopFeaturePlmnArray", [&] { list = KvrGetForceUssdOnePopFeaturePlmnArray(); }, shownList,
       "21403", std::nullopt, clearList},
      {"KvrGetSmsRetryCauseRuleSet", [&] { rules = KvrGetSmsRetryCauseRuleSet(); }, shownRules,
       "8:732101,74002;28:334050;"},
      {"KvrGetBandInfoByArfcn",
       [&] {
         std::vector<int> out;
         KvrGetBandInfoByArfcn(1300, out);
         bands.swap(out);
       },
       [&] { return bands.empty() ? std::string("none") : std::to_string(bands[0]); }, "3"},
  });
}

std::string CommandFile(const std::string& cmd) {
  std::string bytes = {static_cast<char>(0xF2), 0x01, 0x0D, 0x00};           // version, tag, length
  bytes += {0x04, 0x03, 0x00, 0x01, 0x01, 0x00};                            // bitmap record: 1 command, key 1
  bytes += {0x03, static_cast<char>(cmd.size()), 0x00};                     // the command
  return bytes + cmd;
}

std::string CommandsOf(std::string key) {
  std::vector<std::string> cmds;
  KvrGetAntLockCmds(key, cmds);
  return Join(cmds);
}

// Keys and names are longer than a string's own buffer, so that the calls
// allocate; the by-value arguments are not, so that building them does not.
TEST_F(AllocFail, DeviceStateCallsLeaveTheStateAsItWas) {
  kvtest::DeviceRoot root;
  kvtest::SetProp("msc.sys.oemName", "ridge");
  root.Write("odm/etc/protocolconfig/ridge/phycomcfg.bin", CommandFile("AT^ANTLOCK=1,2,3,4"));
  std::string key = "1";
  std::vector<std::string> cmds = {"AT^EARLIER-COMMAND"};
  std::string cmdKey;
  bool changed = false;
  SweepCalls({
      {"KvrInitPhycomcfgTable", [] { KvrInitPhycomcfgTable(); }, [] { return CommandsOf("1"); },
       "AT^ANTLOCK=1,2,3,4"},
      {"KvrGetAntLockCmds", [&] { KvrGetAntLockCmds(key, cmds); }, [&] { return Join(cmds); },
       "AT^ANTLOCK=1,2,3,4,AT^EARLIER-COMMAND"},
      {"KvRilUpdateDeviceBitMap", [&] { changed = KvRilUpdateDeviceBitMap("NotADeviceNameX", "in"); },
       [&] { return std::to_string(changed) + " " + std::to_string(g_devStateBitMapRecord); }, "0 0"},
      {"KvrGetDeviceCmdKey", [&] { cmdKey = KvrGetDeviceCmdKey("keyboardcover", "CLOSE"); }, [&] { return cmdKey; },
       "keyboardcoverCLOSE", std::nullopt, [] { g_phyComCfgVersion = 0xF1; }},
  });
}

TEST_F(AllocFail, FixedPathLookupsAnswerNothing) {
  kvtest::DeviceRoot root;
  std::string record = onstest::OnsBin({{1, 1, "S", "L"}});
  root.Write("system/ons.bin", record);
  root.Write("proc/device-tree/fingerprint/fingerprint,lock_ant_support", std::string("\0\0\0\1", 4));
  char longName[512] = {};
  char shortName[512] = {};
  bool supported = false;
  SweepCalls({
      {"KvrLookupUECustomizedOns", [&] { KvrLookupUECustomizedOns("00101", longName, shortName); },
       [&] { return std::string(longName) + " " + shortName; }, "L S", " "},
      {"IfAntControlSupported", [&] { supported = IfAntControlSupported(); },
       [&] { return std::to_string(supported); }, "1"},
  });
}

// A property written through the stand-in for libcutils, whose store
// allocates: a write that runs out of memory fails, and the value stays.
TEST_F(AllocFail, PropertyWritesThatRunOutOfMemoryFail) {
  const std::string name = "persist.radio.kv.property.of.a.long.name";
  SweepCalls({
      {"KvrSetMSimProperty", [&] { KvrSetMSimProperty(1, name.c_str(), "value of slot 1"); },
       [&] { return kvtest::GetProp(name); }, ",value of slot 1", std::nullopt,
       [&] { kvtest::SetProp(name, ""); }},
      {"KvrUpdateNitzProp", [] { KvrUpdateNitzProp(true, 0, 1); },
       [] { return kvtest::GetProp("persist.radio.nitz_kv_name1"); }, "true", std::nullopt,
       [] { kvhost_property_reset(); }},
  });
}

// What CheckIfNeedReport makes of (100, invalid): a slot whose caches last
// reported 100 asks for no report, fresh caches (last report invalid) do.
std::string NeedsReport(int slot) {
  KvrRilSignalStrength signal = {100, INT_MAX, false, -1};
  CheckIfNeedReport(signal, slot);
  return signal.needReport ? "report" : "no report";
}

TEST_F(AllocFail, SmoothingKeepsItsCaches) {
  KvrInitSignalSmoothProcessor(0);
  KvrRilSignalStrength first = {100, INT_MAX, false, -1};
  KvrProcessSignalSmooth(first, 0);
  ASSERT_EQ(NeedsReport(0), "no report");

  KvSignalSmoothCache cache(1, 0);
  std::vector<int> thresholds;
  char param[92] = "preset";
  SweepCalls({
      {"KvrInitSignalSmoothProcessor", [] { KvrInitSignalSmoothProcessor(0); }, [] { return NeedsReport(0); },
       "report"},
      // A window whose room was taken away grows, or keeps its values.
      {"AddToSigQueue", [&] { cache.AddToSigQueue(100); },
       [&] { return std::to_string(cache.GetSigQueue().size()); }, "1", std::nullopt,
       [&] { cache.GetSigQueue().shrink_to_fit(); }},
      // The groups are copied out of the list; the walk ends at one that
      // cannot be, and the caches are left whole.
      {"KvrSetSignalStrengthThresholds", [&] { KvrSetSignalStrengthThresholds(std::move(thresholds), 0); },
       [] { return NeedsReport(0); }, "report", std::nullopt,
       [&] { thresholds = {3, 4, 125, 115, 105, 95, 6, 5, 120, 115, 110, 105, 97}; }},
      // The reload and the parameter look-up make no copy of their keys.
      {"OnSignalSmoothConfigLoaded", [] { OnSignalSmoothConfigLoaded(); },
       [] { return std::to_string(KvrIsSignalSmoothPropEnabled()); }, "1", std::nullopt, [] {}, false},
      {"KvrGetParamConfig",
       [&] { KvrGetParamConfig("a_parameter_name_beyond_the_buffer", param, sizeof(param), "preset"); },
       [&] { return std::string(param); }, "preset", std::nullopt, [] {}, false},
  });
}

// The window trace builds its text on the heap; without it, one error line.
TEST_F(AllocFail, WindowTraceGivesWayToOneLine) {
  kvtest::SetProp("ro.logsystem.usertype", "3");
  KvSignalSmoothCache cache(0, 0);
  cache.GetSigQueue().assign(8, 100);
  SweepCalls({
      {"PrintfSigQueue", [&] { cache.PrintfSigQueue(); }, [] { return std::string(g_lastLine); },
       "RILH[0]: rat[0] mSigQueue = [100,100,100,100,100,100,100,100] ", "PrintfSigQueue: out of memory"},
  });
}

}  // namespace

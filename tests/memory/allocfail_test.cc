// Running out of memory inside a decode takes the decoder's failure path:
// the process goes on and the values in force stay as they were. Every
// allocation of a decode is made to fail in turn, the first, the second and
// so on, until a decode runs to its end without reaching the failure.
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FailingNew.h"
#include "HostEnv.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrSignalSmooth.h"

// Stands in for signal smoothing's reload, which the feature decode calls
// once it has committed: counts the calls, and keeps the allocations of that
// other subsystem out of the sweep. Defined here, it keeps the static
// library's smoothing processor out of this program.
int g_smoothingReloads = 0;
void OnSignalSmoothConfigLoaded() noexcept { ++g_smoothingReloads; }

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

class AllocFail : public ::testing::Test {
 protected:
  // Log lines are formatted and dropped. The first line is written before
  // any allocation fails: liblog sets itself up then, and that set-up does
  // not survive an exception.
  AllocFail() {
    __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
    __android_log_set_logger([](const struct __android_logger_data*, const char*) {});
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

TEST_F(AllocFail, FeatureDecodeKeepsTheStoreWhole) {
  cloud_.WriteCloud("brook/ril_feature_config.xml", FeatureFile("4"));
  KvrDecodeConfigXml();
  const FeatureState loaded = Feature();
  ASSERT_EQ(loaded.ints, (std::vector<int>{4, 4, 4, 4, 4, 4}));

  cloud_.WriteCloud("brook/ril_feature_config.xml", FeatureFile("7"));
  g_smoothingReloads = 0;
  long failed = Sweep([] { KvrDecodeConfigXml(); },
                      [&](long n) {
                        ASSERT_EQ(Feature(), loaded) << "allocation " << n;
                        ASSERT_EQ(g_smoothingReloads, 0) << "allocation " << n;
                      });
  EXPECT_GT(failed, 20);
  EXPECT_EQ(g_smoothingReloads, 1);
  FeatureState decoded = Feature();
  EXPECT_EQ(decoded.ints, (std::vector<int>{7, 7, 7, 7, 7, 7}));
  EXPECT_EQ(decoded.plmns, (std::vector<std::string>{"p7", "q7"}));
  EXPECT_EQ(decoded.smsRules, (std::map<int, std::vector<std::string>>{{7, {"s7"}}}));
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

}  // namespace

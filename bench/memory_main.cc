// Peak heap of each decode and look-up against the size of its file, on its
// first call in the process (cold: the tables it fills are empty) and on a
// repeated one (warm), what the first call keeps, and the heap a repeated
// call leaves behind (none may be); each look-up's peak against the bytes its
// result must hold, first call and repeated; and what the command table keeps
// against the texts it holds.
#include <cutils/properties.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HeapCounter.h"
#include "Inputs.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrOperatorName.h"
#include "KvrPhyComCfg.h"
#include "KvrSignalSmooth.h"

namespace {

// What a first call did to the heap.
struct FirstUse {
  size_t peak;  // bytes above the heap in use before the call
  size_t kept;  // bytes still allocated after it
};

FirstUse MeasureFirst(const std::function<void()>& call) {
  size_t before = kvheap::LiveBytes();
  kvheap::ResetPeak();
  call();
  size_t after = kvheap::LiveBytes();
  return {kvheap::PeakBytes() - before, after > before ? after - before : 0};
}

// Peak heap of tinyxml2 loading the files, as the decoders load them.
size_t ParsePeak(const std::vector<std::string>& paths) {
  size_t peak = 0;
  for (const std::string& path : paths) {
    size_t one = kvheap::MeasureRepeat([&] {
                   tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
                   doc.LoadFile(path.c_str());
                 }).peak;
    if (one > peak) peak = one;
  }
  return peak;
}

double Ratio(size_t bytes, size_t fileSize) { return static_cast<double>(bytes) / static_cast<double>(fileSize); }

// Largest file of the call: the one its transient peak is bounded by.
size_t LargestFile(const std::vector<std::string>& paths) {
  size_t size = 0;
  for (const std::string& path : paths) size = std::max(size, kvbench::FileSize(path));
  return size;
}

// A transient peak (above what the call keeps) holds when it is at most 4
// times the largest file, or within 5 % of what tinyxml2 alone needs for it
// and the file's bytes, which a decode reads once and tinyxml2 parses from
// (a copy of them); plus, for a repeated call, the state the first one
// built: a decode keeps the state it replaces until it can commit the new
// one whole.
bool PeakHolds(size_t transient, size_t fileSize, size_t parsePeak, size_t replaced) {
  size_t read = parsePeak > 0 ? fileSize : 0;
  size_t allowed = std::max<size_t>(4 * fileSize, parsePeak * 105 / 100 + read) + replaced;
  return transient <= allowed;
}

// Measures the first, then a repeated call, and prints both rows; false when
// a peak misses its bound or the repeated call leaves heap behind.
bool Report(const char* what, const std::vector<std::string>& paths, const std::function<void()>& call, bool xml,
            FirstUse* first = nullptr) {
  size_t size = LargestFile(paths);
  size_t parsePeak = xml ? ParsePeak(paths) : 0;
  FirstUse cold = MeasureFirst(call);
  if (first != nullptr) *first = cold;
  kvheap::RepeatUse warm = kvheap::MeasureRepeat(call);
  bool coldOk = PeakHolds(cold.peak - cold.kept, size, parsePeak, 0);
  bool warmOk = PeakHolds(warm.peak, size, parsePeak, cold.kept) && warm.blocksLeft <= 0;
  std::string parse = xml ? std::to_string(Ratio(parsePeak, size)).substr(0, 4) : "-";
  std::printf("| %s, cold | %zu | %zu | %zu | %.2f | %s | - |%s\n", what, size, cold.peak, cold.kept,
              Ratio(cold.peak - cold.kept, size), parse.c_str(), coldOk ? "" : " MISSED");
  std::printf("| %s, warm | %zu | %zu | - | %.2f | %s | %ld |%s\n", what, size, warm.peak, Ratio(warm.peak, size),
              parse.c_str(), warm.blocksLeft, warmOk ? "" : " MISSED");
  return coldOk && warmOk;
}

// The bytes of the texts the command table must hold: each key and command
// of the file, with its terminator, in a block of its own where it does not
// fit a string's own buffer. Any table of them keeps at least this.
size_t TableTexts(size_t records) {
  size_t before = kvheap::LiveBytes();
  std::vector<std::string> texts;
  texts.reserve(3 * records);
  for (size_t i = 0; i < records; ++i) {
    texts.push_back(std::to_string(i));
    texts.push_back("AT^ANTLOCK=1," + std::to_string(i));
    texts.push_back("AT^TXPOWER=" + std::to_string(i % 24));
  }
  size_t blocks = kvheap::LiveBytes() - before;
  return blocks - texts.capacity() * sizeof(std::string);
}

// What a map of the command table's shape keeps for the same keys and
// commands, built directly with two commands reserved per key.
size_t DirectMap(size_t records) {
  size_t before = kvheap::LiveBytes();
  auto* table = new std::map<std::string, std::vector<std::string>, std::less<>>();
  for (size_t i = 0; i < records; ++i) {
    std::vector<std::string> cmds;
    cmds.reserve(2);
    cmds.emplace_back("AT^ANTLOCK=1," + std::to_string(i));
    cmds.emplace_back("AT^TXPOWER=" + std::to_string(i % 24));
    table->emplace(std::to_string(i), std::move(cmds));
  }
  size_t kept = kvheap::LiveBytes() - before;
  delete table;
  return kept;
}

// Heap a look-up may use beyond its result: one small block (a key or a
// temporary of up to 56 bytes).
constexpr size_t kLookupSlack = 64;

// Bytes an exact copy of a result takes: what the result must hold.
template <typename Result>
size_t ExactBytes(const Result& result) {
  size_t before = kvheap::LiveBytes();
  const Result copy(result);
  const size_t bytes = kvheap::LiveBytes() - before;
  static_cast<void>(copy);
  return bytes;
}

// A look-up on its first call (cold) and repeated (warm). Its result is
// dropped inside each measured call, so a peak holds when it is at most what
// the result must hold plus kLookupSlack, and neither call may keep heap.
template <typename Call>
bool ReportLookup(const char* what, Call call) {
  auto drop = [&] { call(); };
  FirstUse cold = MeasureFirst(drop);
  const size_t result = ExactBytes(call());
  kvheap::RepeatUse warm = kvheap::MeasureRepeat(drop);
  bool coldOk = cold.peak <= result + kLookupSlack && cold.kept == 0;
  bool warmOk = warm.peak <= result + kLookupSlack && warm.blocksLeft <= 0;
  std::printf("| %s, cold | %zu | %zu | %zu | - |%s\n", what, result, cold.peak, cold.kept, coldOk ? "" : " MISSED");
  std::printf("| %s, warm | %zu | %zu | - | %ld |%s\n", what, result, warm.peak, warm.blocksLeft,
              warmOk ? "" : " MISSED");
  return coldOk && warmOk;
}

}  // namespace

int main() {
  kvbench::UseDeviceLogging();
  bool ok = true;
  std::printf(
      "| call | largest file bytes | peak heap bytes | kept bytes | (peak - kept) / file | tinyxml2 alone: peak / file "
      "| blocks left by a repeat |\n");
  std::printf("|---|---|---|---|---|---|---|\n");

  property_set("ro.build.version.prism", kvbench::kPrism);
  property_set("ro.product.model", kvbench::kModel);
  property_set("msc.sys.vendor", kvbench::kVendor);
  property_set("msc.sys.country", kvbench::kCountry);
  std::string chipset =
      kvbench::Write("chipset/cellular_cloud/quarry/chipset_prop.xml", kvbench::ChipsetXml(2000));
  kvbench::UseDevice("chipset");
  ok &= Report("KvrCloudPropXmlDecode", {chipset}, [] { KvrCloudPropXmlDecode(); }, true);

  std::string band = kvbench::Write("band/cellular_cloud/quarry/BandInfo.xml", kvbench::BandXml(10000));
  kvbench::UseDevice("band");
  ok &= Report("KvrDecodeBandInfoXml", {band}, [] { KvrDecodeBandInfoXml(); }, true);

  // As on a device, with the band file beside the feature file.
  std::vector<std::string> feature = {
      kvbench::Write("feature/cellular_cloud/quarry/BandInfo.xml", kvbench::BandXml(10000)),
      kvbench::Write("feature/cellular_cloud/brook/ril_feature_config.xml", kvbench::FeatureXml(4000))};
  kvbench::UseDevice("feature");
  ok &= Report("KvrDecodeConfigXml, band file present", feature, [] { KvrDecodeConfigXml(); }, true);

  std::string command = kvbench::Write("odm/phycomcfg.bin", kvbench::PhyComCfgBytes(5000));
  FirstUse table = {};
  ok &= Report("GetFileData", {command}, [&] { GetFileData(command.c_str()); }, false, &table);

  // Eleven codes in turn: each look-up misses the buffer of ten recent finds.
  auto records = kvbench::OnsRecords(19859);
  std::string ons = kvbench::Write("ons/cfg/ons/ons.bin", kvbench::OnsBytes(records));
  kvbench::UseDevice("ons");
  std::vector<std::string> codes;
  for (size_t i = records.size() - 11; i < records.size(); ++i) codes.push_back(kvbench::OnsCode(records[i]));
  size_t next = 0;
  char longName[512];
  char shortName[512];
  ok &= Report("KvrLookupUECustomizedOns, missing the buffer", {ons}, [&] {
    KvrLookupUECustomizedOns(codes[next].c_str(), longName, shortName);
    next = (next + 1) % codes.size();
  }, false);

  std::printf(
      "\n| look-up (after the decodes above) | bytes its result must hold | peak heap bytes | kept bytes | blocks left by "
      "a repeat |\n");
  std::printf("|---|---|---|---|---|\n");
  // Found once more, so that the first measured call is a hit.
  KvrLookupUECustomizedOns(codes[5].c_str(), longName, shortName);
  ok &= ReportLookup("KvrLookupUECustomizedOns, hitting the buffer", [&] {
    KvrLookupUECustomizedOns(codes[5].c_str(), longName, shortName);
    return 0;
  });
  ok &= ReportLookup("KvrGetParamConfig of a 16-character name", [] {
    char value[PROPERTY_VALUE_MAX];
    KvrGetParamConfig("modem_param_1999", value, sizeof(value), "");
    return 0;
  });
  ok &= ReportLookup("KvrGetBandInfoByArfcn into an empty vector", [] {
    std::vector<int> bands;
    KvrGetBandInfoByArfcn(150, bands);
    return bands;
  });
  ok &= ReportLookup("KvrGetCallConfigPlmnArray of 4,000 items", [] { return KvrGetCallConfigPlmnArray(); });
  ok &= ReportLookup("KvrGetCallConfigCauseArray of 4,000 items", [] { return KvrGetCallConfigCauseArray(); });
  ok &= ReportLookup("KvrGetFacNotSuppAsNoNwFeaturePlmnArray of 4,000 items",
                     [] { return KvrGetFacNotSuppAsNoNwFeaturePlmnArray(); });
  ok &= ReportLookup("KvrGetForceUssdOnePopFeaturePlmnArray of 4,000 items",
                     [] { return KvrGetForceUssdOnePopFeaturePlmnArray(); });
  ok &= ReportLookup("KvrGetSmsRetryCauseRuleSet of 1,000 rules", [] { return KvrGetSmsRetryCauseRuleSet(); });
  ok &= ReportLookup("KvrGetDeviceCmdKey of a bitmap key", [] { return KvrGetDeviceCmdKey("TestSIM", "in"); });
  ok &= ReportLookup("KvrGetAntLockCmds of a key with two commands", [] {
    std::string key = "4999";
    std::vector<std::string> cmds;
    KvrGetAntLockCmds(key, cmds);
    return cmds;
  });
  // A commercial build's slot with the feature file's window of 8, as the
  // daemon sets it up before its first measurement.
  KvrInitSignalSmoothProcessor(0);
  ok &= ReportLookup("KvrProcessSignalSmooth of one measurement", [] {
    KvrRilSignalStrength signal = {95, 100, false, 0};
    KvrProcessSignalSmooth(signal, 0);
    return signal.lteRsrp;
  });

  std::printf(
      "\nThe command table of 5,000 keys and 10,000 commands keeps %zu bytes (GetFileData, cold, above);\n"
      "the texts of its keys and commands alone take %zu bytes; a map of the same shape built directly keeps %zu "
      "bytes.\n",
      table.kept, TableTexts(5000), DirectMap(5000));
  return ok ? 0 : 1;
}

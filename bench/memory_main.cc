// Peak heap of each decode and look-up against the size of its file, on its
// first call in the process (cold: the tables it fills are empty) and on a
// repeated one (warm), what the first call keeps, and the heap a repeated
// call leaves behind (none may be).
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
// times the largest file, or within 5 % of what tinyxml2 alone needs for it,
// plus, for a repeated call, the state the first one built: a decode keeps
// the state it replaces until it can commit the new one whole.
bool PeakHolds(size_t transient, size_t fileSize, size_t parsePeak, size_t replaced) {
  size_t allowed = std::max<size_t>(4 * fileSize, parsePeak * 105 / 100) + replaced;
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

// What a map of the command table's shape keeps for the same 5,000 keys and
// 10,000 commands: the floor of what the table must keep.
size_t TableFloor(size_t records) {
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

// A look-up reads no file: its row shows the peak of a repeated call, and
// the bytes of its result that the caller keeps.
bool ReportLookup(const char* what, const std::function<size_t()>& call) {
  size_t result = 0;
  kvheap::RepeatUse use = kvheap::MeasureRepeat([&] { result = call(); });
  bool ok = use.blocksLeft <= 0;
  std::printf("| %s | %zu | %zu | %ld |%s\n", what, use.peak, result, use.blocksLeft, ok ? "" : " MISSED");
  return ok;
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

  std::printf("\n| look-up (after the decodes above) | peak heap bytes | bytes of the result the caller keeps | blocks left by a repeat |\n");
  std::printf("|---|---|---|---|\n");
  ok &= ReportLookup("KvrLookupUECustomizedOns, hitting the buffer", [&] {
    KvrLookupUECustomizedOns(codes[5].c_str(), longName, shortName);
    return size_t{0};
  });
  ok &= ReportLookup("KvrGetParamConfig of a 16-character name", [] {
    char value[PROPERTY_VALUE_MAX];
    KvrGetParamConfig("modem_param_1999", value, sizeof(value), "");
    return size_t{0};
  });
  ok &= ReportLookup("KvrGetBandInfoByArfcn into an empty vector", [] {
    std::vector<int> bands;
    KvrGetBandInfoByArfcn(150, bands);
    return bands.capacity() * sizeof(int);
  });
  ok &= ReportLookup("KvrGetAntLockCmds of a key with two commands", [] {
    std::string key = "4999";
    std::vector<std::string> cmds;
    KvrGetAntLockCmds(key, cmds);
    size_t bytes = cmds.capacity() * sizeof(std::string);
    for (const std::string& cmd : cmds) bytes += cmd.size() > 15 ? cmd.capacity() + 1 : 0;
    return bytes;
  });

  std::printf("\nThe command table of 5,000 keys and 10,000 commands keeps %zu bytes (GetFileData, cold, above);\n"
              "a map of the same shape and contents built directly keeps %zu bytes.\n",
              table.kept, TableFloor(5000));
  return ok ? 0 : 1;
}

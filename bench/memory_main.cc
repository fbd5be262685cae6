// Peak heap of each decode against the size of its file and against
// tinyxml2's document of the same file alone, and the heap left behind by a
// repeated decode or look-up (none may be).
#include <cutils/properties.h>
#include <tinyxml2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HeapCounter.h"
#include "Inputs.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrOperatorName.h"
#include "KvrPhyComCfg.h"

namespace {

using Figure = kvheap::RepeatUse;
using kvheap::MeasureRepeat;

// Peak heap of tinyxml2 loading the file, as the decoders load it.
size_t ParsePeak(const std::string& path) {
  return MeasureRepeat([&] {
           tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
           doc.LoadFile(path.c_str());
         })
      .peak;
}

double Ratio(size_t bytes, size_t fileSize) { return static_cast<double>(bytes) / static_cast<double>(fileSize); }

// Prints one row; false when the call left heap behind, or when its peak
// passes both the bound and what tinyxml2 alone needs for the file.
bool Report(const char* what, const std::string& path, const Figure& f, size_t parsePeak) {
  size_t size = kvbench::FileSize(path);
  bool ok = f.blocksLeft <= 0 && (parsePeak == 0 || Ratio(f.peak, size) <= 4.0 || f.peak <= parsePeak * 105 / 100);
  std::printf("| %s | %zu | %zu | %.2f | %s | %ld |%s\n", what, size, f.peak, Ratio(f.peak, size),
              parsePeak == 0 ? "-" : std::to_string(Ratio(parsePeak, size)).substr(0, 4).c_str(), f.blocksLeft,
              ok ? "" : " MISSED");
  return ok;
}

}  // namespace

int main() {
  kvbench::DiscardLogLines();
  bool ok = true;
  std::printf("| call | file bytes | peak heap bytes | peak / file | tinyxml2 alone: peak / file | blocks left by a repeat |\n");
  std::printf("|---|---|---|---|---|---|\n");

  property_set("ro.build.version.prism", kvbench::kPrism);
  property_set("ro.product.model", kvbench::kModel);
  property_set("msc.sys.vendor", kvbench::kVendor);
  property_set("msc.sys.country", kvbench::kCountry);
  std::string chipset =
      kvbench::Write("chipset/cellular_cloud/quarry/chipset_prop.xml", kvbench::ChipsetXml(2000));
  kvbench::UseDevice("chipset");
  ok &= Report("KvrCloudPropXmlDecode", chipset, MeasureRepeat([] { KvrCloudPropXmlDecode(); }), ParsePeak(chipset));

  std::string feature =
      kvbench::Write("feature/cellular_cloud/brook/ril_feature_config.xml", kvbench::FeatureXml(4000));
  kvbench::UseDevice("feature");
  ok &= Report("KvrDecodeConfigXml", feature, MeasureRepeat([] { KvrDecodeConfigXml(); }), ParsePeak(feature));

  std::string band = kvbench::Write("band/cellular_cloud/quarry/BandInfo.xml", kvbench::BandXml(10000));
  kvbench::UseDevice("band");
  ok &= Report("KvrDecodeBandInfoXml", band, MeasureRepeat([] { KvrDecodeBandInfoXml(); }), ParsePeak(band));

  std::string command = kvbench::Write("odm/phycomcfg.bin", kvbench::PhyComCfgBytes(5000));
  ok &= Report("GetFileData", command, MeasureRepeat([&] { GetFileData(command.c_str()); }), 0);

  // Eleven codes in turn: each look-up misses the buffer of ten recent finds.
  auto records = kvbench::OnsRecords(19859);
  std::string ons = kvbench::Write("ons/cfg/ons/ons.bin", kvbench::OnsBytes(records));
  kvbench::UseDevice("ons");
  std::vector<std::string> codes;
  for (size_t i = records.size() - 11; i < records.size(); ++i) codes.push_back(kvbench::OnsCode(records[i]));
  size_t next = 0;
  char longName[512];
  char shortName[512];
  ok &= Report("KvrLookupUECustomizedOns", ons, MeasureRepeat([&] {
                 KvrLookupUECustomizedOns(codes[next].c_str(), longName, shortName);
                 next = (next + 1) % codes.size();
               }),
               0);
  return ok ? 0 : 1;
}

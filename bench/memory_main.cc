// Peak heap of each decode against the size of its file, and the heap left
// behind by a repeated decode or look-up (none may be).
#include <cutils/properties.h>

#include <cstdio>
#include <functional>
#include <string>

#include "HeapCounter.h"
#include "Inputs.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrOperatorName.h"
#include "KvrPhyComCfg.h"

namespace {

struct Figure {
  size_t peak;    // bytes above what was live before the call
  long growth;    // bytes left by a second call beyond the first
};

// Runs `call` twice: the first may fill the library's tables, the second must
// leave the heap as the first left it.
Figure Measure(const std::function<void()>& call) {
  call();
  size_t before = kvheap::LiveBytes();
  kvheap::ResetPeak();
  call();
  return {kvheap::PeakBytes() - before, static_cast<long>(kvheap::LiveBytes()) - static_cast<long>(before)};
}

bool Report(const char* what, size_t fileSize, double bound, const Figure& f) {
  double ratio = static_cast<double>(f.peak) / static_cast<double>(fileSize);
  bool ok = (bound == 0 || ratio <= bound) && f.growth == 0;
  std::printf("| %s | %zu | %zu | %.2f | %s | %ld |%s\n", what, fileSize, f.peak, ratio,
              bound == 0 ? "-" : std::to_string(bound).substr(0, 4).c_str(), f.growth, ok ? "" : " MISSED");
  return ok;
}

}  // namespace

int main() {
  kvbench::DiscardLogLines();
  bool ok = true;
  std::printf("| call | file bytes | peak heap bytes | peak / file | bound | heap left by a repeat |\n");
  std::printf("|---|---|---|---|---|---|\n");

  property_set("ro.build.version.prism", kvbench::kPrism);
  property_set("ro.product.model", kvbench::kModel);
  property_set("msc.sys.vendor", kvbench::kVendor);
  property_set("msc.sys.country", kvbench::kCountry);
  std::string chipset =
      kvbench::Write("chipset/cellular_cloud/quarry/chipset_prop.xml", kvbench::ChipsetXml(2000));
  kvbench::UseDevice("chipset");
  ok &= Report("KvrCloudPropXmlDecode", kvbench::FileSize(chipset), 4.0, Measure([] { KvrCloudPropXmlDecode(); }));

  std::string feature =
      kvbench::Write("feature/cellular_cloud/brook/ril_feature_config.xml", kvbench::FeatureXml(4000));
  kvbench::UseDevice("feature");
  ok &= Report("KvrDecodeConfigXml", kvbench::FileSize(feature), 4.0, Measure([] { KvrDecodeConfigXml(); }));

  std::string band = kvbench::Write("band/cellular_cloud/quarry/BandInfo.xml", kvbench::BandXml(10000));
  kvbench::UseDevice("band");
  ok &= Report("KvrDecodeBandInfoXml", kvbench::FileSize(band), 4.0, Measure([] { KvrDecodeBandInfoXml(); }));

  std::string command = kvbench::Write("odm/phycomcfg.bin", kvbench::PhyComCfgBytes(5000));
  ok &= Report("GetFileData", kvbench::FileSize(command), 0, Measure([&] { GetFileData(command.c_str()); }));

  auto records = kvbench::OnsRecords(19859);
  std::string ons = kvbench::Write("ons/cfg/ons/ons.bin", kvbench::OnsBytes(records));
  kvbench::UseDevice("ons");
  std::string code = kvbench::OnsCode(records.back());
  char longName[512];
  char shortName[512];
  ok &= Report("KvrLookupUECustomizedOns", kvbench::FileSize(ons), 0,
               Measure([&] { KvrLookupUECustomizedOns(code.c_str(), longName, shortName); }));
  return ok ? 0 : 1;
}

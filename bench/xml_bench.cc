// The three XML decoders against their floor: tinyxml2's load and parse of
// the files the call reads, and the log lines the call must write.
#include <benchmark/benchmark.h>
#include <cutils/properties.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "Inputs.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"

namespace {

constexpr size_t kChipsetParams = 2000;
constexpr size_t kFeatureItems = 4000;
constexpr size_t kBandRows = 10000;

// The files a decode reads, and the lines it writes.
struct XmlInput {
  std::vector<std::string> files;
  std::vector<kvbench::LogLine> lines;
};

const XmlInput& ChipsetInput() {
  static const XmlInput input = [] {
    property_set("ro.build.version.prism", kvbench::kPrism);
    property_set("ro.product.model", kvbench::kModel);
    property_set("msc.sys.vendor", kvbench::kVendor);
    property_set("msc.sys.country", kvbench::kCountry);
    XmlInput in;
    in.files = {kvbench::Write("chipset/cellular_cloud/quarry/chipset_prop.xml", kvbench::ChipsetXml(kChipsetParams))};
    kvbench::UseDevice("chipset");
    in.lines = kvbench::CaptureLines([] { KvrCloudPropXmlDecode(); });
    return in;
  }();
  kvbench::UseDevice("chipset");
  return input;
}

// As on a device, the feature device has a band file too: every feature
// decode reloads the band table first.
const XmlInput& FeatureInput() {
  static const XmlInput input = [] {
    XmlInput in;
    in.files = {kvbench::Write("feature/cellular_cloud/quarry/BandInfo.xml", kvbench::BandXml(kBandRows)),
                kvbench::Write("feature/cellular_cloud/brook/ril_feature_config.xml",
                               kvbench::FeatureXml(kFeatureItems))};
    kvbench::UseDevice("feature");
    in.lines = kvbench::CaptureLines([] { KvrDecodeConfigXml(); });
    return in;
  }();
  kvbench::UseDevice("feature");
  return input;
}

const XmlInput& BandInput() {
  static const XmlInput input = [] {
    XmlInput in;
    in.files = {kvbench::Write("band/cellular_cloud/quarry/BandInfo.xml", kvbench::BandXml(kBandRows))};
    kvbench::UseDevice("band");
    in.lines = kvbench::CaptureLines([] { KvrDecodeBandInfoXml(); });
    return in;
  }();
  kvbench::UseDevice("band");
  return input;
}

// The floor of a decoder: each file loaded as the decoders load it, and the
// lines of the decode written.
void Floor(benchmark::State& state, const XmlInput& in) {
  for (auto _ : state) {
    for (const std::string& path : in.files) {
      tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
      if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
      benchmark::DoNotOptimize(doc.RootElement());
    }
    kvbench::WriteLines(in.lines);
  }
}

void BM_ChipsetFloor(benchmark::State& state) { Floor(state, ChipsetInput()); }
BENCHMARK(BM_ChipsetFloor)->Unit(benchmark::kMillisecond);

void BM_ChipsetDecode(benchmark::State& state) {
  ChipsetInput();
  int entries = 0;
  for (auto _ : state) benchmark::DoNotOptimize(entries = KvrCloudPropXmlDecode());
  if (entries != static_cast<int>(kChipsetParams)) state.SkipWithError("unexpected parameter count");
}
BENCHMARK(BM_ChipsetDecode)->Unit(benchmark::kMillisecond);

void BM_FeatureFloor(benchmark::State& state) { Floor(state, FeatureInput()); }
BENCHMARK(BM_FeatureFloor)->Unit(benchmark::kMillisecond);

void BM_FeatureDecode(benchmark::State& state) {
  FeatureInput();
  for (auto _ : state) KvrDecodeConfigXml();
  std::vector<int> bands;
  KvrGetBandInfoByArfcn(150, bands);
  if (KvrGetCallConfigPlmnArray().size() != kFeatureItems || bands.size() != 1) {
    state.SkipWithError("feature or band file not decoded");
  }
}
BENCHMARK(BM_FeatureDecode)->Unit(benchmark::kMillisecond);

void BM_BandFloor(benchmark::State& state) { Floor(state, BandInput()); }
BENCHMARK(BM_BandFloor)->Unit(benchmark::kMillisecond);

void BM_BandDecode(benchmark::State& state) {
  BandInput();
  for (auto _ : state) KvrDecodeBandInfoXml();
  std::vector<int> bands;
  KvrGetBandInfoByArfcn(150, bands);
  if (bands.size() != 1) state.SkipWithError("band file not decoded");
}
BENCHMARK(BM_BandDecode)->Unit(benchmark::kMillisecond);

}  // namespace

// The three XML decoders against tinyxml2's load and parse of the same file.
#include <benchmark/benchmark.h>
#include <cutils/properties.h>
#include <tinyxml2.h>

#include <string>

#include "Inputs.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"

namespace {

constexpr size_t kChipsetParams = 2000;
constexpr size_t kFeatureItems = 4000;
constexpr size_t kBandRows = 10000;

std::string ChipsetFile() {
  static const std::string path = [] {
    property_set("ro.build.version.prism", kvbench::kPrism);
    property_set("ro.product.model", kvbench::kModel);
    property_set("msc.sys.vendor", kvbench::kVendor);
    property_set("msc.sys.country", kvbench::kCountry);
    return kvbench::Write("chipset/cellular_cloud/quarry/chipset_prop.xml", kvbench::ChipsetXml(kChipsetParams));
  }();
  kvbench::UseDevice("chipset");
  return path;
}

// The feature device has no band file, so the band reload that every
// feature decode starts with ends at once.
std::string FeatureFile() {
  static const std::string path =
      kvbench::Write("feature/cellular_cloud/brook/ril_feature_config.xml", kvbench::FeatureXml(kFeatureItems));
  kvbench::UseDevice("feature");
  return path;
}

std::string BandFile() {
  static const std::string path =
      kvbench::Write("band/cellular_cloud/quarry/BandInfo.xml", kvbench::BandXml(kBandRows));
  kvbench::UseDevice("band");
  return path;
}

void ParseOnly(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc.RootElement());
  }
}

// Touches every attribute value and element text once; tinyxml2 decodes
// them on first access, work that any decoder of the file must pay for.
size_t ReadAll(const tinyxml2::XMLElement* element) {
  size_t bytes = 0;
  for (; element != nullptr; element = element->NextSiblingElement()) {
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
      bytes += a->Value()[0] != '\0';
    }
    const char* text = element->GetText();
    bytes += text != nullptr;
    bytes += ReadAll(element->FirstChildElement());
  }
  return bytes;
}

// The floor of a decoder: the parse, and reading every value in the file.
void ParseAndRead(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(ReadAll(doc.RootElement()));
  }
}

void BM_ChipsetParseOnly(benchmark::State& state) { ParseOnly(state, ChipsetFile()); }
BENCHMARK(BM_ChipsetParseOnly)->Unit(benchmark::kMillisecond);

void BM_ChipsetParseAndRead(benchmark::State& state) { ParseAndRead(state, ChipsetFile()); }
BENCHMARK(BM_ChipsetParseAndRead)->Unit(benchmark::kMillisecond);

void BM_ChipsetDecode(benchmark::State& state) {
  ChipsetFile();
  int entries = 0;
  for (auto _ : state) benchmark::DoNotOptimize(entries = KvrCloudPropXmlDecode());
  if (entries != static_cast<int>(kChipsetParams)) state.SkipWithError("unexpected parameter count");
}
BENCHMARK(BM_ChipsetDecode)->Unit(benchmark::kMillisecond);

void BM_FeatureParseOnly(benchmark::State& state) { ParseOnly(state, FeatureFile()); }
BENCHMARK(BM_FeatureParseOnly)->Unit(benchmark::kMillisecond);

void BM_FeatureParseAndRead(benchmark::State& state) { ParseAndRead(state, FeatureFile()); }
BENCHMARK(BM_FeatureParseAndRead)->Unit(benchmark::kMillisecond);

void BM_FeatureDecode(benchmark::State& state) {
  FeatureFile();
  for (auto _ : state) KvrDecodeConfigXml();
  if (KvrGetCallConfigPlmnArray().size() != kFeatureItems) state.SkipWithError("feature file not decoded");
}
BENCHMARK(BM_FeatureDecode)->Unit(benchmark::kMillisecond);

void BM_BandParseOnly(benchmark::State& state) { ParseOnly(state, BandFile()); }
BENCHMARK(BM_BandParseOnly)->Unit(benchmark::kMillisecond);

void BM_BandParseAndRead(benchmark::State& state) { ParseAndRead(state, BandFile()); }
BENCHMARK(BM_BandParseAndRead)->Unit(benchmark::kMillisecond);

void BM_BandDecode(benchmark::State& state) {
  BandFile();
  for (auto _ : state) KvrDecodeBandInfoXml();
  std::vector<int> bands;
  KvrGetBandInfoByArfcn(150, bands);
  if (bands.size() != 1) state.SkipWithError("band file not decoded");
}
BENCHMARK(BM_BandDecode)->Unit(benchmark::kMillisecond);

}  // namespace

// The three XML decoders against their floor: the pre-parse pass over the
// files the call reads, tinyxml2's load and parse of them, and the log lines
// the call must write.
#include <benchmark/benchmark.h>
#include <cutils/properties.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Inputs.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "Rows.h"

namespace {

constexpr size_t kChipsetParams = 2000;
constexpr size_t kFeatureItems = 4000;
constexpr size_t kBandRows = 10000;

// The files a decode reads, the lines it writes, and whether it reads every
// value in its files (the band and feature decoders do: each attribute
// they meet is stored; the chipset decoder reads only the alternatives that
// apply).
struct XmlInput {
  std::vector<std::string> files;
  std::vector<kvbench::LogLine> lines;
  bool readsEveryValue;
};

const XmlInput& ChipsetInput() {
  static const XmlInput input = [] {
    property_set("ro.build.version.prism", kvbench::kPrism);
    property_set("ro.product.model", kvbench::kModel);
    property_set("msc.sys.vendor", kvbench::kVendor);
    property_set("msc.sys.country", kvbench::kCountry);
    XmlInput in;
    in.readsEveryValue = false;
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
    in.readsEveryValue = true;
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
    in.readsEveryValue = true;
    in.files = {kvbench::Write("band/cellular_cloud/quarry/BandInfo.xml", kvbench::BandXml(kBandRows))};
    kvbench::UseDevice("band");
    in.lines = kvbench::CaptureLines([] { KvrDecodeBandInfoXml(); });
    return in;
  }();
  kvbench::UseDevice("band");
  return input;
}

// Touches every attribute value and element text once; tinyxml2 decodes
// them on first access.
size_t ReadAll(const tinyxml2::XMLElement* element) {
  size_t values = 0;
  for (; element != nullptr; element = element->NextSiblingElement()) {
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
      values += a->Value()[0] != '\0';
    }
    values += element->GetText() != nullptr;
    values += ReadAll(element->FirstChildElement());
  }
  return values;
}

// The pass over a file's bytes that the decoders make before parsing it (a
// file whose elements carry too many attributes is refused unparsed), at its
// least: the file read once more and every byte looked at.
size_t PreParsePass(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  static char chunk[64 * 1024];
  size_t equals = 0;
  for (size_t got = std::fread(chunk, 1, sizeof(chunk), f); got > 0; got = std::fread(chunk, 1, sizeof(chunk), f)) {
    equals += static_cast<size_t>(std::count(chunk, chunk + got, '='));
  }
  std::fclose(f);
  return equals;
}

// The floor of a decoder: each file checked and loaded as the decoders load
// it, every value read where the decoder must read them all, and the lines
// of the decode written.
void Floor(benchmark::State& state, const XmlInput& in) {
  if (!kvbench::ReplaysExactly(in.lines)) state.SkipWithError("the floor writes other lines");
  for (auto _ : state) {
    for (const std::string& path : in.files) {
      benchmark::DoNotOptimize(PreParsePass(path));
      tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
      if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
      benchmark::DoNotOptimize(in.readsEveryValue ? ReadAll(doc.RootElement()) : 0);
    }
    kvbench::WriteLines(in.lines);
  }
}

void BM_ChipsetParse(benchmark::State& state) { Floor(state, ChipsetInput()); }
BENCHMARK(BM_ChipsetParse)->Unit(benchmark::kMillisecond);

// What any chipset decoder must read at the alternatives starting at first
// of a level (0 prism, 1 product, 2 vendor): the group of each, and of an
// applicable one the text (a value) or the next level. Leaves in *value the
// last value that applies.
void ReadApplicable(const tinyxml2::XMLElement* first, int level, const char* const device[3], const char** value) {
  static const char* const kLevels[] = {"prism", "product", "vendor"};
  for (const tinyxml2::XMLElement* e = first; e != nullptr; e = e->NextSiblingElement()) {
    const char* group = e->Attribute("group");
    if (group == nullptr) return;
    bool isDefault = std::strcmp(group, "default") == 0;
    if (!isDefault && std::strstr(group, device[level]) == nullptr) continue;
    if (isDefault || level == 2) {
      *value = e->GetText();
    } else {
      ReadApplicable(e->FirstChildElement(kLevels[level + 1]), level + 1, device, value);
    }
  }
}

// The floor of the chipset decoder: the parse, what it must read to select
// each parameter's value, the map of the selected values, and its lines.
void BM_ChipsetFloor(benchmark::State& state) {
  const XmlInput& in = ChipsetInput();
  if (!kvbench::ReplaysExactly(in.lines)) state.SkipWithError("the floor writes other lines");
  const std::string vendor = std::string(kvbench::kVendor) + "_" + kvbench::kCountry;
  const char* const device[3] = {kvbench::kPrism, kvbench::kModel, vendor.c_str()};
  size_t entries = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PreParsePass(in.files[0]));
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.LoadFile(in.files[0].c_str()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
    std::map<std::string, std::string> values;
    const tinyxml2::XMLElement* list = doc.RootElement()->FirstChildElement("ParaList");
    for (const tinyxml2::XMLElement* param = list->FirstChildElement("param"); param != nullptr;
         param = param->NextSiblingElement()) {
      const char* value = nullptr;
      ReadApplicable(param->FirstChildElement("prism"), 0, device, &value);
      if (value != nullptr) values[param->Attribute("group")] = value;
    }
    kvbench::WriteLines(in.lines);
    entries = values.size();
  }
  if (entries != kChipsetParams) state.SkipWithError("unexpected parameter count");
}
BENCHMARK(BM_ChipsetFloor)->Unit(benchmark::kMillisecond);

}  // namespace

void kvbench::ChipsetDecode(benchmark::State& state, const Api& api) {
  ChipsetInput();
  int entries = 0;
  for (auto _ : state) benchmark::DoNotOptimize(entries = api.cloudPropXmlDecode());
  if (entries != static_cast<int>(kChipsetParams)) state.SkipWithError("unexpected parameter count");
}

void kvbench::FeatureDecode(benchmark::State& state, const Api& api) {
  FeatureInput();
  for (auto _ : state) api.decodeConfigXml();
  std::vector<int> bands;
  api.getBandInfoByArfcn(150, bands);
  if (api.getCallConfigPlmnArray().size() != kFeatureItems || bands.size() != 1) {
    state.SkipWithError("feature or band file not decoded");
  }
}

void kvbench::BandDecode(benchmark::State& state, const Api& api) {
  BandInput();
  for (auto _ : state) api.decodeBandInfoXml();
  std::vector<int> bands;
  api.getBandInfoByArfcn(150, bands);
  if (bands.size() != 1) state.SkipWithError("band file not decoded");
}

namespace {

void BM_ChipsetDecode(benchmark::State& state) { kvbench::ChipsetDecode(state, kvbench::LinkedApi()); }
BENCHMARK(BM_ChipsetDecode)->Unit(benchmark::kMillisecond);

void BM_FeatureFloor(benchmark::State& state) { Floor(state, FeatureInput()); }
BENCHMARK(BM_FeatureFloor)->Unit(benchmark::kMillisecond);

void BM_FeatureDecode(benchmark::State& state) { kvbench::FeatureDecode(state, kvbench::LinkedApi()); }
BENCHMARK(BM_FeatureDecode)->Unit(benchmark::kMillisecond);

void BM_BandFloor(benchmark::State& state) { Floor(state, BandInput()); }
BENCHMARK(BM_BandFloor)->Unit(benchmark::kMillisecond);

void BM_BandDecode(benchmark::State& state) { kvbench::BandDecode(state, kvbench::LinkedApi()); }
BENCHMARK(BM_BandDecode)->Unit(benchmark::kMillisecond);

}  // namespace

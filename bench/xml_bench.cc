// The three XML decoders against their floor: the pre-parse pass over the
// files the call reads, tinyxml2's load and parse of them, and the log lines
// the call must write; the same floors without the pass, and the library's
// own pass timed alone, to show what the pass costs.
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

// The floor of a decoder: each file checked (with the pass, or without it
// to show what the pass costs) and loaded as the decoders load it, every value
// read where the decoder must read them all, and the lines of the decode
// written.
void Floor(benchmark::State& state, const XmlInput& in, bool withPass) {
  if (!kvbench::ReplaysExactly(in.lines)) state.SkipWithError("the floor writes other lines");
  for (auto _ : state) {
    for (const std::string& path : in.files) {
      if (withPass) benchmark::DoNotOptimize(PreParsePass(path));
      tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
      if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
      benchmark::DoNotOptimize(in.readsEveryValue ? ReadAll(doc.RootElement()) : 0);
    }
    kvbench::WriteLines(in.lines);
  }
}

void BM_ChipsetParse(benchmark::State& state) { Floor(state, ChipsetInput(), true); }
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

// The floor of the chipset decoder: the pass (or not) and the parse, what it
// must read to select each parameter's value, the map of the selected
// values, and its lines.
void BM_ChipsetFloor(benchmark::State& state, bool withPass) {
  const XmlInput& in = ChipsetInput();
  if (!kvbench::ReplaysExactly(in.lines)) state.SkipWithError("the floor writes other lines");
  const std::string vendor = std::string(kvbench::kVendor) + "_" + kvbench::kCountry;
  const char* const device[3] = {kvbench::kPrism, kvbench::kModel, vendor.c_str()};
  size_t entries = 0;
  for (auto _ : state) {
    if (withPass) benchmark::DoNotOptimize(PreParsePass(in.files[0]));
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
BENCHMARK_CAPTURE(BM_ChipsetFloor, pass, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChipsetFloor, no_pass, false)->Unit(benchmark::kMillisecond);

// The library's own pre-parse pass: a file of the same content that it reads
// and passes over whole, then refuses for an element of too many attributes
// at its end (with one error line), unparsed.
std::string RefusedAtTheEnd(std::string xml) {
  std::string element = "<item";
  for (int i = 0; i <= 64; ++i) element += " a" + std::to_string(i) + "=\"0\"";
  element += "/>\n";
  return xml.insert(xml.rfind("</"), element);
}

void PassOnly(benchmark::State& state, const char* device, void (*decode)()) {
  kvbench::UseDevice(device);
  std::vector<kvbench::LogLine> lines = kvbench::CaptureLines(decode);
  auto refusal = [](const kvbench::LogLine& line) { return line.text.find("attributes") != std::string::npos; };
  if (std::none_of(lines.begin(), lines.end(), refusal)) {
    state.SkipWithError("the file was not refused for its attributes");
    return;
  }
  for (auto _ : state) decode();
}

void BM_ChipsetPassOnly(benchmark::State& state) {
  static const std::string path = kvbench::Write("chipset-refused/cellular_cloud/quarry/chipset_prop.xml",
                                                 RefusedAtTheEnd(kvbench::ChipsetXml(kChipsetParams)));
  PassOnly(state, "chipset-refused", [] { KvrCloudPropXmlDecode(); });
}
BENCHMARK(BM_ChipsetPassOnly)->Unit(benchmark::kMillisecond);

void BM_BandPassOnly(benchmark::State& state) {
  static const std::string path =
      kvbench::Write("band-refused/cellular_cloud/quarry/BandInfo.xml", RefusedAtTheEnd(kvbench::BandXml(kBandRows)));
  PassOnly(state, "band-refused", [] { KvrDecodeBandInfoXml(); });
}
BENCHMARK(BM_BandPassOnly)->Unit(benchmark::kMillisecond);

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

void BM_FeatureFloor(benchmark::State& state, bool withPass) { Floor(state, FeatureInput(), withPass); }
BENCHMARK_CAPTURE(BM_FeatureFloor, pass, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FeatureFloor, no_pass, false)->Unit(benchmark::kMillisecond);

void BM_FeatureDecode(benchmark::State& state) { kvbench::FeatureDecode(state, kvbench::LinkedApi()); }
BENCHMARK(BM_FeatureDecode)->Unit(benchmark::kMillisecond);

void BM_BandFloor(benchmark::State& state, bool withPass) { Floor(state, BandInput(), withPass); }
BENCHMARK_CAPTURE(BM_BandFloor, pass, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BandFloor, no_pass, false)->Unit(benchmark::kMillisecond);

void BM_BandDecode(benchmark::State& state) { kvbench::BandDecode(state, kvbench::LinkedApi()); }
BENCHMARK(BM_BandDecode)->Unit(benchmark::kMillisecond);

}  // namespace

// The three XML decoders against their floor: each file the call reads read
// once into memory, the least pass over those bytes, tinyxml2's parse of
// them, and the log lines the call must write; the same floors with
// tinyxml2 loading the files itself and no pass, and the library's own pass
// over the bytes timed alone, to show what the pass costs.
#include <benchmark/benchmark.h>
#include <cutils/properties.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Inputs.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "Rows.h"
#include "formats/XmlMarkup.h"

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

// The file at path, read whole into memory.
std::string ReadWhole(const std::string& path) {
  std::string bytes(kvbench::FileSize(path), '\0');
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "";
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  return bytes;
}

// Loads the file as any decoder must that bounds what a file may cost
// before parsing it: read once into memory, each byte looked at once (the
// least pass), then parsed from those bytes. Without the pass, tinyxml2
// loads the file itself.
bool Load(tinyxml2::XMLDocument& doc, const std::string& path, bool withPass) {
  if (!withPass) return doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS;
  std::string bytes = ReadWhole(path);
  benchmark::DoNotOptimize(std::count(bytes.begin(), bytes.end(), '<'));
  return doc.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS;
}

// The floor of a decoder: each file loaded (with the pass, or by tinyxml2
// alone to show what the pass costs), every value read where the decoder
// must read them all, and the lines of the decode written.
void Floor(benchmark::State& state, const XmlInput& in, bool withPass) {
  if (!kvbench::ReplaysExactly(in.lines)) state.SkipWithError("the floor writes other lines");
  for (auto _ : state) {
    for (const std::string& path : in.files) {
      tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
      if (!Load(doc, path, withPass)) state.SkipWithError("parse failed");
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

// The floor of the chipset decoder: the load (with the pass, or not), what
// it must read to select each parameter's value, the map of the selected
// values, and its lines.
void BM_ChipsetFloor(benchmark::State& state, bool withPass) {
  const XmlInput& in = ChipsetInput();
  if (!kvbench::ReplaysExactly(in.lines)) state.SkipWithError("the floor writes other lines");
  const std::string vendor = std::string(kvbench::kVendor) + "_" + kvbench::kCountry;
  const char* const device[3] = {kvbench::kPrism, kvbench::kModel, vendor.c_str()};
  size_t entries = 0;
  for (auto _ : state) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc, in.files[0], withPass)) state.SkipWithError("parse failed");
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

// The library's own pass over the bytes of each file the call reads, as the
// decoders make it: on the bytes just read, before parsing them. It is
// timed against the call itself, the two in turn within each iteration, so
// that a slow spell of the shared machine falls on both: the row's time is
// the pass's, its "call" counter the call's, per iteration, and their ratio
// is read repetition by repetition.
void PassShare(benchmark::State& state, const XmlInput& in, void (*call)()) {
  double callSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    call();
    callSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double passSeconds = 0;
    for (const std::string& path : in.files) {
      const std::string bytes = ReadWhole(path);
      const auto read = std::chrono::steady_clock::now();
      if (kvril::PassMarkup(bytes.data(), bytes.size()) != kvril::Markup::kWithinLimits) state.SkipWithError("refused");
      passSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - read).count();
    }
    state.SetIterationTime(passSeconds);
  }
  state.counters[kvbench::kCallCounter] = benchmark::Counter(callSeconds, benchmark::Counter::kAvgIterations);
}

void BM_ChipsetPassShare(benchmark::State& state) {
  PassShare(state, ChipsetInput(), [] { benchmark::DoNotOptimize(KvrCloudPropXmlDecode()); });
}
BENCHMARK(BM_ChipsetPassShare)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_FeaturePassShare(benchmark::State& state) { PassShare(state, FeatureInput(), KvrDecodeConfigXml); }
BENCHMARK(BM_FeaturePassShare)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BandPassShare(benchmark::State& state) { PassShare(state, BandInput(), KvrDecodeBandInfoXml); }
BENCHMARK(BM_BandPassShare)->Unit(benchmark::kMillisecond)->UseManualTime();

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

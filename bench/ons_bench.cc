// Operator-name look-ups against the unavoidable work: reading the database,
// or comparing the query with ten codes.
#include <android/log.h>
#include <benchmark/benchmark.h>
#include <securec.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Inputs.h"
#include "KvrOperatorName.h"

namespace {

constexpr size_t kRecords = 19859;  // the largest database accepted (5 MiB)
// Rotating over one code more than the buffer of recent finds holds makes
// every look-up miss it; the targets are the last records of the file.
constexpr size_t kTargets = 11;

struct OnsInput {
  std::string path;
  std::vector<std::string> codes;  // of the last kTargets records
};

const OnsInput& Input() {
  static const OnsInput input = [] {
    auto records = kvbench::OnsRecords(kRecords);
    OnsInput in;
    in.path = kvbench::Write("ons/cfg/ons/ons.bin", kvbench::OnsBytes(records));
    for (size_t i = kRecords - kTargets; i < kRecords; ++i) in.codes.push_back(kvbench::OnsCode(records[i]));
    return in;
  }();
  kvbench::UseDevice("ons");
  return input;
}

void BM_OnsPlainRead(benchmark::State& state) {
  const std::string& path = Input().path;
  for (auto _ : state) benchmark::DoNotOptimize(kvbench::PlainRead(path));
}
BENCHMARK(BM_OnsPlainRead);

void BM_OnsLookupMiss(benchmark::State& state) {
  const OnsInput& in = Input();
  char longName[512];
  char shortName[512];
  size_t next = 0;
  for (auto _ : state) {
    KvrLookupUECustomizedOns(in.codes[next].c_str(), longName, shortName);
    benchmark::DoNotOptimize(longName);
    next = (next + 1) % kTargets;
  }
  if (longName[0] == '\0') state.SkipWithError("look-up found nothing");
}
BENCHMARK(BM_OnsLookupMiss);

void BM_OnsLookupHit(benchmark::State& state) {
  const OnsInput& in = Input();
  char longName[512];
  char shortName[512];
  // Fill the ten slots; the query then matches the last slot searched.
  for (size_t i = 0; i < 10; ++i) KvrLookupUECustomizedOns(in.codes[i].c_str(), longName, shortName);
  const char* query = in.codes[9].c_str();
  for (auto _ : state) {
    KvrLookupUECustomizedOns(query, longName, shortName);
    benchmark::DoNotOptimize(longName);
  }
  if (longName[0] == '\0') state.SkipWithError("look-up found nothing");
}
BENCHMARK(BM_OnsLookupHit);

// The same hit with the library's info and debug lines filtered out before
// they are formatted, as on a device whose radio log level is above info.
void BM_OnsLookupHitQuiet(benchmark::State& state) {
  int saved = __android_log_set_minimum_priority(ANDROID_LOG_WARN);
  BM_OnsLookupHit(state);
  __android_log_set_minimum_priority(saved);
}
BENCHMARK(BM_OnsLookupHitQuiet);

// The floor of a hit: clearing both 512-byte outputs and both 128-byte name
// buffers, comparing the query with ten codes, and copying the two names
// into the name buffers and on into the outputs.
void BM_OnsHitFloor(benchmark::State& state) {
  const OnsInput& in = Input();
  std::vector<std::string> codes(in.codes.begin(), in.codes.begin() + 10);
  std::string query = in.codes[9];
  char field[128] = "Operator 799-99 Mobile Telecommunications Ltd.";
  char longName[512];
  char shortName[512];
  for (auto _ : state) {
    (void)memset_s(longName, sizeof(longName), 0, sizeof(longName));
    (void)memset_s(shortName, sizeof(shortName), 0, sizeof(shortName));
    char longOns[128] = {};
    char shortOns[128] = {};
    benchmark::DoNotOptimize(query.data());
    int found = -1;
    for (int i = 0; i < 10 && found < 0; ++i) {
      if (std::strcmp(query.c_str(), codes[static_cast<size_t>(i)].c_str()) == 0) found = i;
    }
    benchmark::DoNotOptimize(found);
    (void)strncpy_s(longOns, sizeof(longOns), field, sizeof(field));
    (void)strncpy_s(shortOns, sizeof(shortOns), field, sizeof(field));
    (void)strncpy_s(longName, sizeof(longName), longOns, std::strlen(longOns));
    (void)strncpy_s(shortName, sizeof(shortName), shortOns, std::strlen(shortOns));
    benchmark::DoNotOptimize(longName);
    benchmark::DoNotOptimize(shortName);
  }
}
BENCHMARK(BM_OnsHitFloor);

void BM_CompareTenCodes(benchmark::State& state) {
  const OnsInput& in = Input();
  std::vector<std::string> codes(in.codes.begin(), in.codes.begin() + 10);
  std::string query = in.codes[9];
  for (auto _ : state) {
    benchmark::DoNotOptimize(query.data());
    int found = -1;
    for (int i = 0; i < 10 && found < 0; ++i) {
      if (std::strcmp(query.c_str(), codes[static_cast<size_t>(i)].c_str()) == 0) found = i;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_CompareTenCodes);

}  // namespace

// Operator-name look-ups against the unavoidable work: reading the database,
// or comparing the query with ten codes.
#include <benchmark/benchmark.h>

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
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    void* buf = std::malloc(static_cast<size_t>(size));
    benchmark::DoNotOptimize(std::fread(buf, 1, static_cast<size_t>(size), f));
    std::free(buf);
    std::fclose(f);
  }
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

// Operator-name look-ups against the unavoidable work: reading the database,
// or comparing the query with ten codes.
#include <android/log.h>
#include <benchmark/benchmark.h>
#include <securec.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Inputs.h"
#include "KvrOperatorName.h"
#include "Rows.h"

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
BENCHMARK(BM_OnsPlainRead)->Unit(benchmark::kMicrosecond);

}  // namespace

void kvbench::OnsLookupMiss(benchmark::State& state, const Api& api) {
  const OnsInput& in = Input();
  char longName[512];
  char shortName[512];
  size_t next = 0;
  for (auto _ : state) {
    api.lookupUECustomizedOns(in.codes[next].c_str(), longName, shortName);
    benchmark::DoNotOptimize(longName);
    next = (next + 1) % kTargets;
  }
  if (longName[0] == '\0') state.SkipWithError("look-up found nothing");
}

namespace {

void BM_OnsLookupMiss(benchmark::State& state) { kvbench::OnsLookupMiss(state, kvbench::LinkedApi()); }
BENCHMARK(BM_OnsLookupMiss)->Unit(benchmark::kMicrosecond);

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

// The floor of a hit: clearing both 512-byte outputs and both 128-byte name
// buffers, comparing the query with ten codes, copying the two names into
// the name buffers and on into the outputs, and the two lines a hit writes.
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
    __android_log_buf_print(LOG_ID_RADIO, ANDROID_LOG_DEBUG, nullptr, "lookup operator success, longOnsPtr is: %s",
                            longOns);
    __android_log_buf_print(LOG_ID_RADIO, ANDROID_LOG_INFO, nullptr, "custom ons has been found in ons.bin");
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

// Two ways of reading and searching the whole database for its last code:
// all records read, then scanned; or read in chunks of 4096 records (1 MiB),
// each scanned right after it is read, while it is still in the cache. The
// first is also the floor of a miss: any look-up that misses must read every
// record and compare its code.
struct OnsRecordBytes {
  int32_t mcc;
  int32_t mnc;
  char shortOns[128];
  char longOns[128];
};
static_assert(sizeof(OnsRecordBytes) == 264, "ons.bin record is 264 bytes");

// Index of the record of mcc and mnc in the file, or the record count.
size_t SearchFile(const std::string& path, size_t chunkRecords, int32_t mcc, int32_t mnc) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  auto* records = static_cast<OnsRecordBytes*>(std::malloc(static_cast<size_t>(size)));
  const size_t count = static_cast<size_t>(size) / sizeof(OnsRecordBytes);
  size_t found = count;
  for (size_t read = 0; read < count;) {
    size_t chunk = std::min(chunkRecords, count - read);
    if (std::fread(records + read, sizeof(OnsRecordBytes), chunk, f) < chunk) break;
    for (size_t i = read; i < read + chunk && found == count; ++i) {
      if (records[i].mcc == mcc && records[i].mnc == mnc) found = i;
    }
    read += chunk;
  }
  std::free(records);
  std::fclose(f);
  return found;
}

void SearchRows(benchmark::State& state, size_t chunkRecords) {
  const OnsInput& in = Input();
  const std::string& last = in.codes.back();
  const int32_t mcc = std::stoi(last.substr(0, 3));
  const int32_t mnc = std::stoi(last.substr(3));
  size_t found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(found = SearchFile(in.path, chunkRecords, mcc, mnc));
  if (found != kRecords - 1) state.SkipWithError("last record not found");
}

void BM_OnsScanWhole(benchmark::State& state) { SearchRows(state, kRecords); }
BENCHMARK(BM_OnsScanWhole)->Unit(benchmark::kMicrosecond);

void BM_OnsScanChunked(benchmark::State& state) { SearchRows(state, 4096); }
BENCHMARK(BM_OnsScanChunked)->Unit(benchmark::kMicrosecond);

}  // namespace

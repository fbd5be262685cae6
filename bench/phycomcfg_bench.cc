// The command-file reader against a plain read of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Inputs.h"
#include "KvrPhyComCfg.h"

namespace {

constexpr size_t kRecords = 5000;

const std::string& CommandFile() {
  static const std::string path = kvbench::Write("odm/phycomcfg.bin", kvbench::PhyComCfgBytes(kRecords));
  return path;
}

void BM_PhyComCfgPlainRead(benchmark::State& state) {
  const std::string& path = CommandFile();
  for (auto _ : state) benchmark::DoNotOptimize(kvbench::PlainRead(path));
}
BENCHMARK(BM_PhyComCfgPlainRead)->Unit(benchmark::kMicrosecond);

// The floor of GetFileData: the plain read, and the table it must keep up to
// date, with the same keys and commands put into an ordered map of the same
// shape as a repeated read does.
void BM_PhyComCfgFloor(benchmark::State& state) {
  const std::string& path = CommandFile();
  std::vector<std::pair<uint16_t, std::vector<std::string>>> records;
  for (size_t i = 0; i < kRecords; ++i) {
    records.push_back({static_cast<uint16_t>(i),
                       {"AT^ANTLOCK=1," + std::to_string(i), "AT^TXPOWER=" + std::to_string(i % 24)}});
  }
  std::map<std::string, std::vector<std::string>> table;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kvbench::PlainRead(path));
    for (const auto& [bitmap, cmds] : records) table.insert_or_assign(std::to_string(bitmap), cmds);
    benchmark::DoNotOptimize(table.size());
  }
}
BENCHMARK(BM_PhyComCfgFloor)->Unit(benchmark::kMicrosecond);

void BM_PhyComCfgRead(benchmark::State& state) {
  const std::string& path = CommandFile();
  int result = 0;
  for (auto _ : state) benchmark::DoNotOptimize(result = GetFileData(path.c_str()));
  if (result != 0) state.SkipWithError("command file not read");
}
BENCHMARK(BM_PhyComCfgRead)->Unit(benchmark::kMicrosecond);

}  // namespace

// The command-file reader against a plain read of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
BENCHMARK(BM_PhyComCfgPlainRead)->Unit(benchmark::kMicrosecond);

void BM_PhyComCfgRead(benchmark::State& state) {
  const std::string& path = CommandFile();
  int result = 0;
  for (auto _ : state) benchmark::DoNotOptimize(result = GetFileData(path.c_str()));
  if (result != 0) state.SkipWithError("command file not read");
}
BENCHMARK(BM_PhyComCfgRead)->Unit(benchmark::kMicrosecond);

}  // namespace

// The command-file reader as the daemon calls it, once on an empty table,
// against a plain read of the file and against the floor of any reader.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Inputs.h"
#include "KvrPhyComCfg.h"
#include "Library.h"
#include "Rows.h"

namespace {

constexpr size_t kRecords = 5000;

const std::string& CommandFile() {
  static const std::string path = kvbench::Write("odm/phycomcfg.bin", kvbench::PhyComCfgBytes(kRecords));
  return path;
}

// True when a reloaded copy starts with an empty table, i.e. dlclose really
// unloads it.
bool ReloadEmptiesTable(kvbench::Library& lib) {
  std::string key = "0";
  std::vector<std::string> cmds;
  lib.Reload();
  lib.api().getFileData(CommandFile().c_str());
  lib.api().getAntLockCmds(key, cmds);
  if (cmds.size() != 2) return false;
  lib.Reload();
  cmds.clear();
  lib.api().getAntLockCmds(key, cmds);
  return cmds.empty();
}

void BM_PhyComCfgPlainRead(benchmark::State& state) {
  const std::string& path = CommandFile();
  for (auto _ : state) benchmark::DoNotOptimize(kvbench::PlainRead(path));
}
BENCHMARK(BM_PhyComCfgPlainRead)->Unit(benchmark::kMicrosecond);

}  // namespace

// The command table is process-wide and never emptied, so only a newly
// loaded library has it empty, as the daemon's first call finds it: every
// timed call is made on a copy of the library loaded afresh.
void kvbench::PhyComCfgRead(benchmark::State& state, const std::string& libraryPath) {
  const std::string& path = CommandFile();
  Library lib(libraryPath);
  if (!ReloadEmptiesTable(lib)) {
    state.SkipWithError("a reloaded library keeps its table");
    return;
  }
  int result = 0;
  for (auto _ : state) {
    state.PauseTiming();
    lib.Reload();
    state.ResumeTiming();
    benchmark::DoNotOptimize(result = lib.api().getFileData(path.c_str()));
  }
  if (result != 0) state.SkipWithError("command file not read");
}

namespace {

void BM_PhyComCfgRead(benchmark::State& state) { kvbench::PhyComCfgRead(state, kvbench::LinkedPath()); }
BENCHMARK(BM_PhyComCfgRead)->Unit(benchmark::kMicrosecond);

// The floor of GetFileData on an empty table: the plain read, every key and
// command of the file copied out of its bytes into an empty ordered map of
// the table's shape, and the lines the call writes.
void BM_PhyComCfgFloor(benchmark::State& state) {
  const std::string& path = CommandFile();
  struct Record {
    std::string key;
    std::string_view cmds[2];
  };
  std::vector<std::string> texts;
  std::vector<Record> records;
  texts.reserve(2 * kRecords);
  for (size_t i = 0; i < kRecords; ++i) {
    texts.push_back("AT^ANTLOCK=1," + std::to_string(i));
    texts.push_back("AT^TXPOWER=" + std::to_string(i % 24));
  }
  for (size_t i = 0; i < kRecords; ++i) records.push_back({std::to_string(i), {texts[2 * i], texts[2 * i + 1]}});
  const std::vector<kvbench::LogLine> lines = kvbench::CaptureLines([&] { GetFileData(path.c_str()); });
  if (!kvbench::ReplaysExactly(lines)) state.SkipWithError("the floor writes other lines");
  using Table = std::map<std::string, std::vector<std::string>, std::less<>>;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<Table>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(kvbench::PlainRead(path));
    for (const Record& r : records) {
      std::vector<std::string> cmds;
      cmds.reserve(2);
      for (std::string_view cmd : r.cmds) cmds.emplace_back(cmd);
      table->emplace(r.key, std::move(cmds));
    }
    kvbench::WriteLines(lines);
    benchmark::DoNotOptimize(table->size());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PhyComCfgFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

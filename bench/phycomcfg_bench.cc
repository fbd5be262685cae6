// The command-file reader as the daemon calls it, once on an empty table,
// against a plain read of the file and against its own data structure filled
// directly (not a floor of every reader: another structure could cost less).
// The table is process-wide and never emptied, so the timed calls, and the
// baseline's for the same heap, are made in forked children of a process
// that has never read a command file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Child.h"
#include "Inputs.h"
#include "Library.h"
#include "Rows.h"

namespace {

constexpr size_t kRecords = 5000;

const std::string& CommandFile() {
  static const std::string path = kvbench::Write("odm/phycomcfg.bin", kvbench::PhyComCfgBytes(kRecords));
  return path;
}

// Whether the table of api holds the two commands of key "0", as it does
// once the command file has been read.
bool HoldsFirstRecord(const kvbench::Api& api) {
  std::string key = "0";
  std::vector<std::string> cmds;
  api.getAntLockCmds(key, cmds);
  return cmds.size() == 2;
}

// Times each iteration's call in a child; stops with an error when one fails.
void TimeEachInChild(benchmark::State& state, const std::function<bool()>& before,
                     const std::function<void()>& call, const std::function<bool()>& after) {
  for (auto _ : state) {
    double seconds = kvbench::TimeInChild(before, call, after);
    if (seconds < 0) {
      state.SkipWithError("the call in the child failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_PhyComCfgPlainRead(benchmark::State& state) {
  const std::string& path = CommandFile();
  for (auto _ : state) benchmark::DoNotOptimize(kvbench::PlainRead(path));
}
BENCHMARK(BM_PhyComCfgPlainRead)->Unit(benchmark::kMicrosecond);

}  // namespace

void kvbench::PhyComCfgRead(benchmark::State& state, const Api& api) {
  const std::string& path = CommandFile();
  int result = -1;
  TimeEachInChild(
      state, [&] { return !HoldsFirstRecord(api); }, [&] { result = api.getFileData(path.c_str()); },
      [&] { return result == 0 && HoldsFirstRecord(api); });
}

namespace {

void BM_PhyComCfgRead(benchmark::State& state) { kvbench::PhyComCfgRead(state, kvbench::LinkedApi()); }
BENCHMARK(BM_PhyComCfgRead)->Unit(benchmark::kMicrosecond)->UseManualTime();

// GetFileData's own data structure on an empty table: the plain read, every
// key and command of the file copied out of its bytes into an empty ordered
// map of the table's shape, and the lines the call writes.
void BM_PhyComCfgSameStructure(benchmark::State& state) {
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
  const kvbench::Api& api = kvbench::LinkedApi();
  const std::vector<kvbench::LogLine> lines = kvbench::CaptureLinesInChild([&] { api.getFileData(path.c_str()); });
  if (lines.empty() || !kvbench::ReplaysExactly(lines)) {
    state.SkipWithError("the baseline writes other lines");
    return;
  }
  using Table = std::map<std::string, std::vector<std::string>, std::less<>>;
  std::unique_ptr<Table> table;
  TimeEachInChild(
      state, [&] { return (table = std::make_unique<Table>()) != nullptr; },
      [&] {
        benchmark::DoNotOptimize(kvbench::PlainRead(path));
        for (const Record& r : records) {
          std::vector<std::string> cmds;
          cmds.reserve(2);
          for (std::string_view cmd : r.cmds) cmds.emplace_back(cmd);
          table->emplace(r.key, std::move(cmds));
        }
        kvbench::WriteLines(lines);
      },
      [&] { return table->size() == kRecords; });
}
BENCHMARK(BM_PhyComCfgSameStructure)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

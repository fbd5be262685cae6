// The command-file reader as the daemon calls it, once on an empty table,
// against a plain read of the file and against the floor of any reader.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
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

// A private copy of libkvril.so, loaded afresh for every timed call: the
// command table is process-wide and never emptied, so only a newly loaded
// library has it empty, as the daemon's first call finds it.
class FreshLibrary {
 public:
  using GetFileDataFn = int (*)(const char*);
  using GetAntLockCmdsFn = void (*)(std::string&, std::vector<std::string>&);

  FreshLibrary() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&GetFileData), &info) == 0 || info.dli_fname == nullptr) {
      throw std::runtime_error("libkvril.so not found");
    }
    mCopy = kvbench::Root() + "/libkvril-fresh.so";
    std::filesystem::copy_file(info.dli_fname, mCopy, std::filesystem::copy_options::overwrite_existing);
  }
  ~FreshLibrary() { Unload(); }

  // Unloads the previous copy (its table with it) and loads a new one.
  GetFileDataFn Reload() {
    Unload();
    mHandle = dlopen(mCopy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr) throw std::runtime_error(dlerror());
    return reinterpret_cast<GetFileDataFn>(dlsym(mHandle, "_Z11GetFileDataPKc"));
  }
  GetAntLockCmdsFn AntLockCmds() const {
    return reinterpret_cast<GetAntLockCmdsFn>(dlsym(
        mHandle, "_Z17KvrGetAntLockCmdsRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERSt6vectorIS4_SaIS4_EE"));
  }

 private:
  void Unload() {
    if (mHandle != nullptr) dlclose(mHandle);
    mHandle = nullptr;
  }

  std::string mCopy;
  void* mHandle = nullptr;
};

// True when a reloaded copy starts with an empty table, i.e. dlclose really
// unloads it.
bool ReloadEmptiesTable(FreshLibrary& lib) {
  std::string key = "0";
  std::vector<std::string> cmds;
  lib.Reload()(CommandFile().c_str());
  lib.AntLockCmds()(key, cmds);
  if (cmds.size() != 2) return false;
  lib.Reload();
  cmds.clear();
  lib.AntLockCmds()(key, cmds);
  return cmds.empty();
}

void BM_PhyComCfgPlainRead(benchmark::State& state) {
  const std::string& path = CommandFile();
  for (auto _ : state) benchmark::DoNotOptimize(kvbench::PlainRead(path));
}
BENCHMARK(BM_PhyComCfgPlainRead)->Unit(benchmark::kMicrosecond);

void BM_PhyComCfgRead(benchmark::State& state) {
  const std::string& path = CommandFile();
  FreshLibrary lib;
  if (!ReloadEmptiesTable(lib)) {
    state.SkipWithError("a reloaded library keeps its table");
    return;
  }
  int result = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshLibrary::GetFileDataFn getFileData = lib.Reload();
    state.ResumeTiming();
    benchmark::DoNotOptimize(result = getFileData(path.c_str()));
  }
  if (result != 0) state.SkipWithError("command file not read");
}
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

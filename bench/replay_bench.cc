// Drive-test replay with kvril-sim: one process's throughput against the
// library's own cost per measurement (the tool's overhead), and tune's
// throughput against one worker's times the number of workers (parallel
// efficiency). The tool runs as the engineer runs it, from the build's bin/
// next to this program; without it (a build with KVRIL_TOOLS=OFF) the rows
// are skipped.
#include <benchmark/benchmark.h>

#include <android/log.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Inputs.h"
#include "KvrSignalSmooth.h"

namespace {

constexpr size_t kTenHours = 36000;
constexpr int kTuneCandidates = 48;  // per run of tune; a multiple of common core counts

// A drive of one measurement a second as a drive-test app exports it:
// dotted times, the network mode, decimal dBm.
std::string ExportOf(const std::vector<KvrRilSignalStrength>& drive) {
  std::string csv = "Timestamp,NetworkMode,RSRP,NRxRSRP\n";
  char row[96];
  for (size_t i = 0; i < drive.size(); ++i) {
    int h = 8 + static_cast<int>(i / 3600), m = static_cast<int>(i / 60 % 60), s = static_cast<int>(i % 60);
    const KvrRilSignalStrength& d = drive[i];
    std::string lte = d.lteRsrp == INT_MAX ? "-" : std::to_string(-d.lteRsrp) + ".4";
    std::string nr = d.nrSsRsrp == INT_MAX ? "-" : std::to_string(-d.nrSsRsrp) + ".2";
    std::snprintf(row, sizeof(row), "2024.05.01_%02d.%02d.%02d,%s,%s,%s\n", h, m, s,
                  d.nrSsRsrp == INT_MAX ? "LTE" : "NR NSA", lte.c_str(), nr.c_str());
    csv += row;
  }
  return csv;
}

std::string SimPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  path = path.substr(0, path.rfind('/') + 1) + "kvril-sim";
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

const std::string& TenHourLog() {
  static std::string path = kvbench::Write("replay/ten-hours.csv", ExportOf(kvbench::Drive(kTenHours)));
  return path;
}

// The seconds a command takes, or -1 when it fails.
double SecondsOf(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The library's cost per measurement as the tool calls it: every debug
// line formatted, then dropped.
double LibraryNsPerMeasurement(const std::vector<KvrRilSignalStrength>& drive) {
  int previous = __android_log_set_minimum_priority(ANDROID_LOG_DEBUG);
  KvrInitSignalSmoothProcessor(1);
  KvrSetSignalStrengthThresholds({3, 4, 128, 118, 108, 98, 6, 4, 110, 90, 80, 65}, 1);
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (const KvrRilSignalStrength& raw : drive) {
      KvrRilSignalStrength signal = raw;
      KvrIsSignalSmoothPropEnabled();
      KvrProcessSignalSmooth(signal, 1);
      benchmark::DoNotOptimize(signal);
    }
    best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  __android_log_set_minimum_priority(previous);
  return best / static_cast<double>(drive.size());
}

// kvril-sim smooth on a 10-hour export: reading, replay through the
// library, the figures, in a process of its own.
void BM_ReplayTenHourLog(benchmark::State& state) {
  std::string sim = SimPath();
  if (sim.empty()) return state.SkipWithError("kvril-sim is not built next to this program");
  std::string command = sim + " smooth " + TenHourLog();
  double libraryNs = LibraryNsPerMeasurement(kvbench::Drive(kTenHours));
  double seconds = 0;
  for (auto _ : state) {
    double s = SecondsOf(command);
    if (s < 0) return state.SkipWithError(("failed: " + command).c_str());
    seconds += s;
  }
  double toolNs = seconds * 1e9 / static_cast<double>(state.iterations() * kTenHours);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTenHours));
  state.counters["library_ns"] = libraryNs;
  state.counters["tool_ns"] = toolNs;
  state.counters["overhead"] = toolNs / libraryNs;
}
BENCHMARK(BM_ReplayTenHourLog)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string TuneCommand(const std::string& sim, int jobs) {
  // 48 candidates: 4 x 4 x 3 of the window, the hold-back count and the
  // descend criterion.
  return sim + " tune " + TenHourLog() + " -j " + std::to_string(jobs) +
         " --grid smoothQueueSize=2,4,8,12 --grid quickDescendMaxNum=1,3,6,10 --grid quickDescendCriteria=-3,-5,-8"
         " --grid quickAscendCriteria=3 --grid descendReportCriteria=-5 --grid ascendReportCriteria=0"
         " --grid GoodSignalThresh=105";
}

// tune on the 10-hour export with all cores, against one worker.
void BM_TuneAllWorkers(benchmark::State& state) {
  std::string sim = SimPath();
  if (sim.empty()) return state.SkipWithError("kvril-sim is not built next to this program");
  cpu_set_t allowed;  // as many as tune starts by default
  int workers = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                     : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  double oneWorker = SecondsOf(TuneCommand(sim, 1));
  if (oneWorker <= 0) return state.SkipWithError("tune -j 1 failed");
  std::string command = TuneCommand(sim, workers);
  double seconds = 0;
  for (auto _ : state) {
    double s = SecondsOf(command);
    if (s < 0) return state.SkipWithError(("failed: " + command).c_str());
    seconds += s / static_cast<double>(state.max_iterations);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kTuneCandidates + 1));
  state.counters["workers"] = workers;
  state.counters["one_worker_per_s"] = (kTuneCandidates + 1) / oneWorker;
  state.counters["efficiency"] = oneWorker / (seconds * workers);
}
BENCHMARK(BM_TuneAllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

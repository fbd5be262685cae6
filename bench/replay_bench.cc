// Drive-test replay with kvril-sim, against the library's own cost per
// measurement: tune per candidate and measurement, smooth per measurement,
// tune on one core and on all (parallel efficiency), and the peak memory of
// both. The tool runs as the engineer runs it, from the build's bin/ next to
// this program; without it (a build with KVRIL_TOOLS=OFF) the rows are
// skipped. Each tool row takes the difference of a large and a small run,
// so that process start, the library's load and the log's read (the same in
// both) drop out; the logs are generated into the benchmark's directory.
#include <benchmark/benchmark.h>

#include <android/log.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Inputs.h"
#include "KvrSignalSmooth.h"

namespace {

constexpr size_t kTenHours = 36000;

// A drive of one measurement a second as a drive-test app exports it:
// dotted times, the network mode, decimal dBm.
std::string ExportOf(const std::vector<KvrRilSignalStrength>& drive) {
  std::string csv = "Timestamp,NetworkMode,RSRP,NRxRSRP\n";
  char row[96];
  for (size_t i = 0; i < drive.size(); ++i) {
    int hours = 8 + static_cast<int>(i / 3600), m = static_cast<int>(i / 60 % 60), s = static_cast<int>(i % 60);
    int day = 1 + hours / 24, h = hours % 24;
    const KvrRilSignalStrength& d = drive[i];
    std::string lte = d.lteRsrp == INT_MAX ? "-" : std::to_string(-d.lteRsrp) + ".4";
    std::string nr = d.nrSsRsrp == INT_MAX ? "-" : std::to_string(-d.nrSsRsrp) + ".2";
    std::snprintf(row, sizeof(row), "2024.05.%02d_%02d.%02d.%02d,%s,%s,%s\n", day, h, m, s,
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

// A generated export of `hours` hours, written once.
const std::string& LogOf(size_t hours) {
  static std::string paths[101];
  std::string& path = paths[hours];
  if (path.empty()) {
    path = kvbench::Write("replay/hours-" + std::to_string(hours) + ".csv", ExportOf(kvbench::Drive(hours * 3600)));
  }
  return path;
}

struct Run {
  double seconds;  // wall time, or -1 when the command failed
  long peakKb;     // the largest resident set of the command's processes
};

// Runs `command` through the shell, its output thrown away, under GNU time,
// which reports the largest resident set of the processes it waits for.
// Not this process's own rusage of its child: a child forked from the bench
// starts with the bench's resident set (the generated logs), and its peak
// would count it.
Run RunOf(const std::string& command) {
  const std::string peakFile = kvbench::Write("replay/peak.txt", "");
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execl("/usr/bin/time", "time", "-f", "%M", "-o", peakFile.c_str(), "/bin/sh", "-c",
          (command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    return Run{-1, 0};
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The last line holds the figure (an exit status of 1 is reported above it).
  std::ifstream in(peakFile);
  long peakKb = 0;
  for (std::string line; std::getline(in, line);) peakKb = std::atol(line.c_str());
  return Run{seconds, peakKb};
}

// The settings of the bench's tune runs: a grid of 2,592 (the fleet case),
// or one setting. The timed runs evaluate the grid alone (--shard 1/1): the
// rounds after it are a few small batches, each waiting for the one before.
constexpr char kGridOnly[] = " --shard 1/1";
constexpr char kFleetGrid[] =
    " --grid smoothQueueSize=1,4,8,12 --grid quickAscendCriteria=1,3,6 --grid quickDescendCriteria=-3,-5,-8"
    " --grid quickDescendMaxNum=1,3,6,10 --grid descendReportCriteria=-2,-5,-8 --grid ascendReportCriteria=0,2"
    " --grid GoodSignalThresh=100,105,110";
constexpr char kOneSetting[] =
    " --grid smoothQueueSize=8 --grid quickAscendCriteria=3 --grid quickDescendCriteria=-5 --grid quickDescendMaxNum=6"
    " --grid descendReportCriteria=-5 --grid ascendReportCriteria=0 --grid GoodSignalThresh=105";
constexpr uint64_t kFleetGridSettings = 2592;

int AllCores() {
  cpu_set_t allowed;  // as many as tune starts by default
  return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed)
                                                              : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
}

// The library's own cost per measurement, as the daemon calls it (the
// switch query, then smoothing), on one slot: with every debug line
// formatted and dropped as on a device (kvbench::UseDeviceLogging), or with
// liblog's threshold above every line, as tune and smooth replay it.
void BM_LibraryPerMeasurement(benchmark::State& state) {
  const std::vector<KvrRilSignalStrength> drive = kvbench::Drive(kTenHours);
  int previous = __android_log_set_minimum_priority(state.range(0) == 1 ? ANDROID_LOG_VERBOSE : ANDROID_LOG_SILENT);
  KvrInitSignalSmoothProcessor(1);
  KvrSetSignalStrengthThresholds({3, 4, 128, 118, 108, 98, 6, 4, 110, 90, 80, 65}, 1);
  for (auto _ : state) {
    for (const KvrRilSignalStrength& raw : drive) {
      KvrRilSignalStrength signal = raw;
      KvrIsSignalSmoothPropEnabled();
      KvrProcessSignalSmooth(signal, 1);
      benchmark::DoNotOptimize(signal);
    }
  }
  __android_log_set_minimum_priority(previous);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTenHours));
}
BENCHMARK(BM_LibraryPerMeasurement)->ArgName("formatted")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// tune -j 1 on the 10-hour log: 48 settings against one, per further
// candidate and measurement.
void BM_TunePerCandidateMeasurement(benchmark::State& state) {
  std::string sim = SimPath();
  if (sim.empty()) return state.SkipWithError("kvril-sim is not built next to this program");
  const std::string tune = sim + " tune " + LogOf(10) + " -j 1" + kGridOnly;
  const std::string many =
      " --grid smoothQueueSize=1,2,4,6,8,10,12,16 --grid quickAscendCriteria=1,3,6 --grid quickDescendCriteria=-3,-5"
      " --grid quickDescendMaxNum=6 --grid descendReportCriteria=-5 --grid ascendReportCriteria=0"
      " --grid GoodSignalThresh=105";
  for (auto _ : state) {
    Run large = RunOf(tune + many);
    Run small = RunOf(tune + kOneSetting);
    if (large.seconds < 0 || small.seconds < 0) return state.SkipWithError("tune failed");
    state.SetIterationTime(std::max(large.seconds - small.seconds, 1e-9));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (48 - 1) * kTenHours));
}
BENCHMARK(BM_TunePerCandidateMeasurement)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// smooth on the 100-hour log against the 10-hour one, per further
// measurement: long enough that a run's start-up, a millisecond or two either
// way, is a percent of the difference.
void BM_SmoothPerMeasurement(benchmark::State& state) {
  std::string sim = SimPath();
  if (sim.empty()) return state.SkipWithError("kvril-sim is not built next to this program");
  for (auto _ : state) {
    Run large = RunOf(sim + " smooth " + LogOf(100));
    Run small = RunOf(sim + " smooth " + LogOf(10));
    if (large.seconds < 0 || small.seconds < 0) return state.SkipWithError("smooth failed");
    state.SetIterationTime(std::max(large.seconds - small.seconds, 1e-9));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (10 * kTenHours - kTenHours)));
}
BENCHMARK(BM_SmoothPerMeasurement)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A grid of 2,592 settings on the 10-hour log, with one worker (argument 1)
// and with one per core (0). The time per item is the wall time times the
// workers over the settings, so that the ratio of the two rows is one over
// the parallel efficiency.
void BM_TuneWall(benchmark::State& state) {
  std::string sim = SimPath();
  if (sim.empty()) return state.SkipWithError("kvril-sim is not built next to this program");
  int workers = state.range(0) == 1 ? 1 : AllCores();
  const std::string command = sim + " tune " + LogOf(10) + " -j " + std::to_string(workers) + kFleetGrid + kGridOnly;
  for (auto _ : state) {
    Run run = RunOf(command);
    if (run.seconds < 0) return state.SkipWithError(("failed: " + command).c_str());
    state.SetIterationTime(run.seconds);
  }
  state.counters["workers"] = workers;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFleetGridSettings / workers));
}
BENCHMARK(BM_TuneWall)->ArgName("one")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(5);

// Peak memory (the largest resident set of any of the command's processes):
// smooth on 10 and 100 hours, and tune with a grid of 10^6 settings (on a
// log of ten minutes, so that it ends in seconds on all cores).
void BM_PeakMemory(benchmark::State& state) {
  std::string sim = SimPath();
  if (sim.empty()) return state.SkipWithError("kvril-sim is not built next to this program");
  const std::string tenMinutes = kvbench::Write("replay/ten-minutes.csv", ExportOf(kvbench::Drive(600)));
  const std::string million =
      " --grid smoothQueueSize=1,2,3,4,5,6,7,8,9,10 --grid quickAscendCriteria=1,2,3,4,5,6,7,8,9,10"
      " --grid quickDescendCriteria=-1,-2,-3,-4,-5,-6,-7,-8,-9,-10 --grid quickDescendMaxNum=1,2,3,4,5,6,7,8,9,10"
      " --grid descendReportCriteria=-1,-2,-3,-4,-5,-6,-7,-8,-9,-10 --grid ascendReportCriteria=0,1,2,3,4,5,6,7,8,9"
      " --grid GoodSignalThresh=105";
  Run smooth10{}, smooth100{}, tune{};
  for (auto _ : state) {
    smooth10 = RunOf(sim + " smooth " + LogOf(10));
    smooth100 = RunOf(sim + " smooth " + LogOf(100));
    tune = RunOf(sim + " tune " + tenMinutes + million);
    if (smooth10.seconds < 0 || smooth100.seconds < 0 || tune.seconds < 0) return state.SkipWithError("a run failed");
  }
  state.counters["smooth_10h_kb"] = static_cast<double>(smooth10.peakKb);
  state.counters["smooth_100h_kb"] = static_cast<double>(smooth100.peakKb);
  state.counters["smooth_100h_over_10h"] = static_cast<double>(smooth100.peakKb) / static_cast<double>(smooth10.peakKb);
  state.counters["tune_1e6_settings_kb"] = static_cast<double>(tune.peakKb);
  state.counters["tune_1e6_settings_s"] = tune.seconds;
}
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

}  // namespace

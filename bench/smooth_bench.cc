// Signal smoothing per measurement, as the daemon calls it, against its
// unavoidable work: one read of the run mode and the log lines the
// measurement must write. Commercial ("ro.logsystem.usertype" 1) and beta
// (3) builds, window lengths 1, 6 and 64 (the largest accepted).
#include <benchmark/benchmark.h>
#include <cutils/properties.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Inputs.h"
#include "KvrFrame.h"
#include "KvrSignalSmooth.h"
#include "Rows.h"

namespace {

constexpr size_t kMeasurements = 1000;

const std::vector<KvrRilSignalStrength>& TheDrive() {
  static const std::vector<KvrRilSignalStrength> drive = kvbench::Drive(kMeasurements);
  return drive;
}

void Play(const kvbench::Api& api, const std::vector<KvrRilSignalStrength>& drive) {
  for (const KvrRilSignalStrength& raw : drive) {
    KvrRilSignalStrength signal = raw;
    api.processSignalSmooth(signal, 0);
    benchmark::DoNotOptimize(signal);
  }
}

// Slot 0 in the run mode and window length of the arguments, after one pass
// of the drive: the state a daemon's slot is in while it runs.
void SetUpSlot(const benchmark::State& state, const kvbench::Api& api) {
  const std::string usertype = std::to_string(state.range(0));
  const std::string length = std::to_string(state.range(1));
  property_set("ro.logsystem.usertype", usertype.c_str());
  kvbench::Write("smooth-" + length + "/cellular_cloud/brook/ril_feature_config.xml",
                 "<ril_feature_config><signalSmooth signalSmoothSwitch=\"1\"><item smoothQueueSize=\"" + length +
                     "\"/></signalSmooth></ril_feature_config>\n");
  kvbench::UseDevice("smooth-" + length);
  api.decodeConfigXml();
  api.initSignalSmoothProcessor(0);
  api.setSignalStrengthThresholds({3, 5, 120, 115, 110, 105, 97, 6, 5, 120, 115, 110, 105, 97}, 0);
  Play(api, TheDrive());
}

}  // namespace

void kvbench::Smooth(benchmark::State& state, const Api& api) {
  SetUpSlot(state, api);
  const uint64_t before = kvbench::LoggedLines();
  for (auto _ : state) Play(api, TheDrive());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kMeasurements));
  state.counters["lines"] = benchmark::Counter(static_cast<double>(kvbench::LoggedLines() - before) /
                                               static_cast<double>(state.iterations() * kMeasurements));
}

void kvbench::SmoothArgs(benchmark::internal::Benchmark* b) {
  for (int usertype : {1, 3}) {
    for (int length : {1, 6, 64}) b->Args({usertype, length});
  }
}

namespace {

void BM_Smooth(benchmark::State& state) { kvbench::Smooth(state, kvbench::LinkedApi()); }

// The unavoidable work of the same measurements: the run mode read once per
// measurement, and the lines one pass of the drive writes, packed so that
// the replay does not read more memory than the call does.
void BM_SmoothFloor(benchmark::State& state) {
  const kvbench::Api& api = kvbench::LinkedApi();
  SetUpSlot(state, api);
  const std::vector<kvbench::LogLine> lines = kvbench::CaptureLines([&] { Play(api, TheDrive()); });
  const kvbench::PackedLines packed(lines);
  if (!packed.ReplaysExactly(lines)) state.SkipWithError("the floor writes other lines");
  for (auto _ : state) {
    for (size_t i = 0; i < kMeasurements; ++i) benchmark::DoNotOptimize(KvrIsBetaVersion());
    packed.Write();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kMeasurements));
  state.counters["lines"] = benchmark::Counter(static_cast<double>(lines.size()) / kMeasurements);
}

BENCHMARK(BM_Smooth)->Apply(kvbench::SmoothArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmoothFloor)->Apply(kvbench::SmoothArgs)->Unit(benchmark::kMicrosecond);

}  // namespace
